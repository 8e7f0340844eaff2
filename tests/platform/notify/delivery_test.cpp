// Delivery by the real daemon: on time, once, with the exact command line; across a
// daemon that was killed; and without a single wake-up while nothing is due.
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "base/clock.h"
#include "base/device.h"
#include "base/unicode.h"
#include "notify/notification_store.h"
#include "notify/notify_service.h"
#include "platform/notify/notify_fixture.h"

extern char** environ;

namespace corv::testing {
namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

long voluntary_switches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

// Runs a program with no arguments and returns its exit status.
int run_and_wait(const char* program) {
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

using DeliveryTest = NotifyTest;

TEST_F(DeliveryTest, StartsTheProgramWithItsCommandLineWithinASecondOfTheDueTime) {
  constexpr int64_t kAheadMs = 2000;
  int64_t due_ms = host_now_ms() + kAheadMs;  // the device clock runs on host time here
  HNOTIFICATION handle = set_at(u"/ID:3", local_in(kAheadMs));
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(daemon_pid()) << "the call must start the daemon";
  EXPECT_EQ(pending_count(), 1u);

  int64_t recorded_at_ms = 0;
  bool recorded = wait_until(
      [&] {
        if (read_text(recorder_out_) != "/ID:3") return false;
        recorded_at_ms = host_now_ms();
        return true;
      },
      std::chrono::milliseconds(kAheadMs + 1000));
  ASSERT_TRUE(recorded) << "the recorder did not run with \"/ID:3\" by one second after due; "
                           "it recorded \""
                        << read_text(recorder_out_) << "\"";
  EXPECT_GE(recorded_at_ms, due_ms) << "delivered before its time";
  EXPECT_EQ(pending_count(), 0u);
  EXPECT_EQ(recorded_command_lines(), std::vector<std::string>{"/ID:3"});
  EXPECT_EQ(log_lines("notify.fire").size(), 1u);
}

TEST_F(DeliveryTest, PendingSurvivesAKilledDaemonAndWhatFellDueMeanwhileIsDeliveredAtStart) {
  HNOTIFICATION later = set_at(u"/ID:1", local_in(3600 * 1000));
  HNOTIFICATION soon = set_at(u"/ID:2", local_in(1500));
  ASSERT_NE(later, nullptr);
  ASSERT_NE(soon, nullptr);
  stop_daemon(SIGKILL);
  ASSERT_FALSE(daemon_pid());

  // The soon one falls due while no daemon runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_TRUE(recorded_command_lines().empty());
  EXPECT_EQ(pending_count(), 2u);

  ASSERT_TRUE(notify::wake_service());
  ASSERT_TRUE(daemon_pid());
  EXPECT_TRUE(wait_until([this] { return recorded_command_lines().size() == 1; }));
  EXPECT_EQ(recorded_command_lines(), std::vector<std::string>{"/ID:2"});

  // The later one is still pending, under its handle: replacing it works.
  auto rows = notify::NotificationStore().pending();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].arguments, u"/ID:1");
  EXPECT_EQ(set_at(u"/ID:1", local_in(7200 * 1000), later), later);
}

// A notification that falls due while another process holds the store's write lock (or
// while its commit waits for the disk) starts its program on time; the row is taken once
// the store is free, and the program is started only once.
TEST_F(DeliveryTest, AStoreBusyAtTheDueTimeDoesNotHoldTheProgramBack) {
  constexpr int64_t kAheadMs = 1000;
  ASSERT_NE(set_at(u"/ID:4", local_in(kAheadMs)), nullptr);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(registry_database().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  bool recorded = wait_until([&] { return read_text(recorder_out_) == "/ID:4"; },
                             std::chrono::milliseconds(kAheadMs + 1500));
  EXPECT_TRUE(recorded) << "the program waited for the store";
  EXPECT_EQ(pending_count(), 1u) << "taken while the store was held";

  EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(wait_until([&] { return pending_count() == 0; })) << "never taken";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(recorded_command_lines(), std::vector<std::string>{"/ID:4"});
  EXPECT_EQ(log_lines("notify.fire").size(), 1u);
}

// Where the clocks change, a local time is delivered at its first valid instant: a skipped
// 02:30 when the clocks reach 03:00, a repeated 02:30 at its first pass.
TEST_F(DeliveryTest, SkippedOrRepeatedLocalTimesAreDeliveredAtTheirFirstValidInstant) {
  device_.set_property("time_zone", "Europe/Berlin");
  struct Case {
    const char* clock_utc;  // the device clock is set to this, two seconds before due
    const char* start;      // local start time of the notification
    const char16_t* arguments;
  };
  const Case cases[] = {
      {"2027-03-28T00:59:58", "2027-03-28T02:30:00", u"/ID:1"},
      {"2027-10-31T00:29:58", "2027-10-31T02:30:00", u"/ID:2"},
  };
  std::vector<std::string> expected;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.start);
    SYSTEMTIME clock{};
    SYSTEMTIME start{};
    ASSERT_TRUE(parse_local_time(row.clock_utc, clock));
    ASSERT_TRUE(parse_local_time(row.start, start));
    ASSERT_NE(SetSystemTime(&clock), FALSE);
    ASSERT_NE(set_at(row.arguments, start), nullptr);
    expected.push_back(to_utf8(row.arguments));
    EXPECT_TRUE(wait_until([&] { return recorded_command_lines().size() == expected.size(); },
                           std::chrono::seconds(4)))
        << "not delivered within two seconds of its first valid instant";
  }
  EXPECT_EQ(recorded_command_lines(), expected);
}

TEST_F(DeliveryTest, SleepsWithoutWakeUpsWhileNothingIsDueThenDeliversOneEverySecond) {
  for (int index = 0; index < 10; ++index) {
    ASSERT_NE(set_at(u"/ID:9", local_in((61 + index) * 60 * 1000)), nullptr);
  }
  std::optional<pid_t> pid = daemon_pid();
  ASSERT_TRUE(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the last wake settle
  long before = voluntary_switches(*pid);
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::seconds(30));
  EXPECT_EQ(voluntary_switches(*pid) - before, 0) << "the daemon woke while nothing was due";

  const std::vector<std::string> expected{"/ID:0", "/ID:1", "/ID:2", "/ID:3", "/ID:4"};
  for (int index = 0; index < 5; ++index) {
    std::u16string arguments = u"/ID:" + std::u16string(1, char16_t(u'0' + index));
    ASSERT_NE(set_at(arguments.c_str(), local_in((index + 1) * 1000)), nullptr);
  }
  EXPECT_TRUE(wait_until([this] { return recorded_command_lines().size() == 5; }));
  EXPECT_EQ(recorded_command_lines(), expected);
  EXPECT_EQ(pending_count(), 10u);
}

TEST_F(DeliveryTest, ASecondDaemonOfTheSameDeviceLeavesAtOnce) {
  ASSERT_NE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
  std::optional<pid_t> first = daemon_pid();
  ASSERT_TRUE(first);
  // Started in the foreground, as the user unit does: it finds the lock taken and ends 0.
  EXPECT_EQ(run_and_wait(CORV_NOTIFYD_BINARY), 0);
  EXPECT_EQ(daemon_pid(), first);
}

}  // namespace
}  // namespace corv::testing
