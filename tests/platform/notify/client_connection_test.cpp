// The client calls of one process share one connection to the device's database, from
// any thread.
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "base/device.h"
#include "notify/notification_store.h"
#include "platform/notify/notify_fixture.h"

namespace corv::testing {
namespace {
namespace fs = std::filesystem;

using ClientConnectionTest = NotifyTest;

// How many descriptors of this process have the device's registry.db open.
size_t open_database_descriptors() {
  size_t count = 0;
  fs::path database = registry_database();
  // The error_code forms keep a descriptor that closes between the listing and the readlink from
  // throwing; it just fails to match.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
    // The link text is compared as it stands: the -wal and -shm files do not count, nor does a
    // database already removed, whose link ends in " (deleted)".
    if (fs::read_symlink(entry.path(), error) == database) ++count;
  }
  return count;
}

TEST_F(ClientConnectionTest, CallsKeepOneConnectionOpenInsteadOfOneEach) {
  size_t before = open_database_descriptors();
  HNOTIFICATION first = set_at(u"/ID:1", local_in(3600 * 1000));
  ASSERT_NE(first, nullptr);
  size_t kept = open_database_descriptors();
  EXPECT_GT(kept, before) << "the connection was closed after the call";
  // Forty calls in ten rounds. Each round clears the notification it set, so /ID:1 alone remains,
  // and one descriptor left open per call would add forty to kept.
  for (int call = 0; call < 10; ++call) {
    HNOTIFICATION handle = set_at(u"/ID:2", local_in(7200 * 1000));
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(set_at(u"/ID:3", local_in(7200 * 1000), handle), nullptr);
    ASSERT_TRUE(CeClearUserNotification(handle));
    ASSERT_TRUE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TIME_CHANGE));
  }
  EXPECT_EQ(open_database_descriptors(), kept);
  EXPECT_EQ(pending_count(), 1u);
}

// The device's database made anew while a program runs (the device reset): the kept
// connection would write into the removed file, where nobody reads, and the alarm set
// next would be lost.
TEST_F(ClientConnectionTest, ADatabaseMadeAnewIsOpenedAgainNotWrittenIntoTheOldOne) {
  ASSERT_NE(set_at(u"/ID:1", local_in(3600 * 1000)), nullptr);
  stop_daemon(SIGTERM);
  // The side files go too: a -wal left beside a new database would belong to the old one.
  for (const char* name : {"registry.db", "registry.db-wal", "registry.db-shm"}) {
    fs::remove(device_.folder() / name);
  }
  ASSERT_NE(set_at(u"/ID:2", local_in(3600 * 1000)), nullptr);
  std::vector<notify::PendingNotification> pending = notify::NotificationStore().pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].arguments, u"/ID:2");
}

TEST_F(ClientConnectionTest, CallsFromSeveralThreadsAtOnceEachGetTheirOwnNotification) {
  constexpr int kThreads = 4;
  constexpr int kCallsEach = 25;
  std::vector<std::vector<HNOTIFICATION>> handles(kThreads);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // Each thread appends only to its own inner vector and the outer one is sized beforehand, so
    // no lock is needed. The index is copied because the loop goes on changing it.
    threads.emplace_back([thread, &handles] {
      WCHAR application[] = u"\\Windows\\recorder.exe";
      WCHAR arguments[] = u"/ID:4";
      for (int call = 0; call < kCallsEach; ++call) {
        SYSTEMTIME start = local_in(3600 * 1000);
        CE_NOTIFICATION_TRIGGER record{
            CE_NOTIFICATION_TRIGGER_SIZE, CNT_TIME, 0, application, arguments, start, start};
        CE_USER_NOTIFICATION user{};
        handles[thread].push_back(CeSetUserNotificationEx(nullptr, &record, &user));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<HNOTIFICATION> distinct;
  for (const auto& made : handles) {
    for (HNOTIFICATION handle : made) {
      EXPECT_NE(handle, nullptr);
      distinct.insert(handle);
    }
  }
  // Four threads with 25 calls each make 100 handles; two calls given the same one would leave 99
  // in the set.
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kCallsEach));
  // Distinct handles alone would not show that each call's row reached the table.
  EXPECT_EQ(pending_count(), static_cast<size_t>(kThreads * kCallsEach));
}

}  // namespace
}  // namespace corv::testing
