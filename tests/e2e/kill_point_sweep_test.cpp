// The manager killed at each of its first writes while it re-arms (strace's fault
// injection kills it at the N-th pwrite64, SQLite's one way of writing): whatever the
// point, the next re-arm leaves no notification that no stored handle names, so an alarm
// switched off afterwards never rings.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

#include "corv/notify.h"
#include "corv/registry.h"
#include "e2e/e2e_fixture.h"
#include "notify/notification_store.h"

extern char** environ;

namespace corv::testing {
namespace {

constexpr int kKillPoints = 120;
constexpr int kAlarmsOn = 6;
constexpr char16_t kAlarmsPath[] = u"Software\\Marlstone\\Corvane\\Alarms\\";

void SetStoredNumber(const std::u16string& key_path, const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

int64_t StoredNumber(const std::u16string& key_path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, 0, &key) != ERROR_SUCCESS) return 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  LONG result =
      RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? int64_t{value} : 0;
}

std::u16string AlarmKey(int index) {
  return kAlarmsPath + std::u16string(1, static_cast<char16_t>(u'0' + index));
}

// Every handle the registry names.
std::set<int64_t> StoredHandles() {
  std::set<int64_t> handles;
  for (int index = 0; index < 10; ++index)
    handles.insert(StoredNumber(AlarmKey(index), u"AlarmHandle"));
  handles.insert(StoredNumber(u"Software\\Marlstone\\Corvane", u"ChimeHandle"));
  handles.insert(StoredNumber(u"Software\\Marlstone\\Corvane", u"CountdownHandle"));
  return handles;
}

// What is pending that no stored handle names, as "handle args" texts.
std::vector<std::string> Orphans() {
  std::set<int64_t> named = StoredHandles();
  std::vector<std::string> orphans;
  for (const auto& row : notify::NotificationStore().pending()) {
    if (named.count(row.handle) == 0) {
      orphans.push_back(std::to_string(row.handle) + " " +
                        std::string(row.arguments.begin(), row.arguments.end()));
    }
  }
  return orphans;
}

size_t PendingFor(const std::u16string& arguments) {
  size_t count = 0;
  for (const auto& row : notify::NotificationStore().pending()) count += row.arguments == arguments;
  return count;
}

// As if every pending notification had fired: the stored handles now name nothing, so
// the next re-arm registers each alarm anew.
void FireEverything() {
  for (const auto& row : notify::NotificationStore().pending()) {
    CeClearUserNotification(reinterpret_cast<HNOTIFICATION>(static_cast<uintptr_t>(row.handle)));
  }
}

class KillPointSweepTest : public EndToEndTest {
 protected:
  // Runs the manager without a command line under strace, killed at its kill_point-th
  // pwrite64; a run that gets past its writes stays resident and is closed.
  void RunKilledAt(int kill_point) {
    std::string manager =
        (device_.root() / "Application Data" / "Corvane" / "Corvmgr.exe").string();
    std::vector<std::string> arguments = {
        "strace",
        "-f",
        "-qq",
        "-o",
        "/dev/null",
        "-e",
        "trace=pwrite64",
        "-e",
        "inject=pwrite64:signal=SIGKILL:when=" + std::to_string(kill_point),
        manager};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t tracer = 0;
    ASSERT_EQ(posix_spawnp(&tracer, "strace", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    bool ended = wait_until(
        [&] {
          if (waitpid(tracer, &status, WNOHANG) == tracer) return true;
          if (HWND resident = FindWindowW(u"Corvmgr", u"Corvmgr")) {
            PostMessageW(resident, WM_CLOSE, 0, 0);
          }
          return false;
        },
        std::chrono::seconds(20));
    if (!ended) {
      ::kill(tracer, SIGKILL);
      waitpid(tracer, &status, 0);
    }
    ASSERT_TRUE(ended) << "the manager under strace did not end at kill point " << kill_point;
  }

  void Rearm() { ASSERT_EQ(corv({"start", "Corvmgr", "AppRunAfterTimeChange"}), 0); }
};

TEST_F(KillPointSweepTest, AKillAtAnyWriteLeavesNoOrphanAfterTheNextRearm) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:00:00"}), 0);
  for (int index = 0; index < kAlarmsOn; ++index) set_alarm(index, true, 7 + index, 0);
  Rearm();  // also starts the notification service, outside the traced runs
  ASSERT_TRUE(Orphans().empty());

  std::vector<int> orphaned;
  std::vector<int> still_pending;
  for (int kill_point = 1; kill_point <= kKillPoints; ++kill_point) {
    FireEverything();
    RunKilledAt(kill_point);
    if (HasFatalFailure()) return;
    Rearm();
    if (!Orphans().empty()) orphaned.push_back(kill_point);

    // Alarm 3 switched off: nothing of it may stay pending.
    SetStoredNumber(AlarmKey(2), u"AlarmOn", 0);
    Rearm();
    if (PendingFor(u"/ID:2") != 0) still_pending.push_back(kill_point);
    SetStoredNumber(AlarmKey(2), u"AlarmOn", 1);
  }
  EXPECT_TRUE(orphaned.empty()) << "orphans after kill points "
                                << ::testing::PrintToString(orphaned);
  EXPECT_TRUE(still_pending.empty())
      << "alarm 3 still pending after kill points " << ::testing::PrintToString(still_pending);
}

}  // namespace
}  // namespace corv::testing
