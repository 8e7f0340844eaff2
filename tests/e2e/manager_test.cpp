// The alarm manager on its own: time-zone changes, the chime and programs that cannot be
// started.
#include <cstdlib>
#include <filesystem>

#include "base/unicode.h"
#include "core/program_messages.h"
#include "corv/notify.h"
#include "corv/registry.h"
#include "e2e/e2e_fixture.h"
#include "notify/notification_store.h"

namespace corv::testing {
namespace {

using ManagerTest = EndToEndTest;

// At 10:00 on the 22nd the 07:00 alarm has already passed and moves to the 23rd, while the 21:30
// alarm is still due the same day. Alarm 5 was never switched on, so its notification must
// disappear.
TEST_F(ManagerTest, ZoneChangeRearmsEveryEnabledAlarmAndClearsTheDisabledOnes) {
  // A disabled alarm that still has a notification registered.
  SYSTEMTIME later{2027, 1, 0, 5, 9, 0, 0, 0};
  // The trigger takes pointers to writable text, which string literals cannot supply, hence the
  // local arrays.
  WCHAR application[] = u"\\Application Data\\Corvane\\Corvmgr.exe";
  WCHAR arguments[] = u"/ID:5";
  CE_NOTIFICATION_TRIGGER trigger{
      CE_NOTIFICATION_TRIGGER_SIZE, CNT_TIME, 0, application, arguments, later, later};
  CE_USER_NOTIFICATION user{};
  HNOTIFICATION stale = CeSetUserNotificationEx(nullptr, &trigger, &user);
  ASSERT_NE(stale, nullptr);
  // The stored handle is what ties the notification to alarm 5. It is written as a decimal number
  // because the registry command takes its values as text.
  ASSERT_EQ(corv({"reg", "set", "Software\\Marlstone\\Corvane\\Alarms\\5", "AlarmHandle", "dword",
                  std::to_string(reinterpret_cast<uintptr_t>(stale))}),
            0);
  set_alarm(0, true, 7, 0);
  set_alarm(2, true, 21, 30);

  ASSERT_EQ(corv({"tz", "set", "Asia/Tokyo"}), 0);
  // The time is set after the zone, so that 10:00 is the wall clock the expected times below are
  // worked out from.
  ASSERT_EQ(corv({"time", "set", "2026-12-22T10:00:00"}), 0);
  ASSERT_EQ(corv({"start", "Corvmgr", "AppRunAfterTzChange"}), 0);

  // These reads do not poll, so they depend on the start command returning only after the manager
  // has finished.
  EXPECT_EQ(pending_start_of("/ID:0"), "2026-12-23T07:00:00.000");
  EXPECT_EQ(pending_start_of("/ID:2"), "2026-12-22T21:30:00.000");
  EXPECT_EQ(pending_start_of("/ID:5"), "");
  EXPECT_EQ(FindWindowW(u"Corvmgr", u"Corvmgr"), nullptr) << "the manager stayed";
}

TEST_F(ManagerTest, ChimeEventStartsTheChimePlayerAndEnds) {
  // A stand-in chime player that records how it was started.
  std::filesystem::path chime = device_.root() / "IPSM" / "Program Files" / "Corvane" / "Chime.exe";
  std::filesystem::copy_file(CORV_RECORDER, chime,
                             std::filesystem::copy_options::overwrite_existing);

  // The order matters: the main program started in the second pass is not closed inside the loop,
  // so the pass without it has to come first.
  for (bool main_running : {false, true}) {
    SCOPED_TRACE(main_running ? "with the main program" : "alone");
    if (main_running) {
      ASSERT_NE(start(kMainProgram, nullptr), 0u);
      ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"Corvane") != nullptr; }));
    }
    // The second pass finds the first pass's line already in the log, so the wait is for one line
    // more than before, and back() then picks the new one.
    size_t before = lines_of("process.main", "Chime").size();
    ASSERT_EQ(corv({"start", "Corvmgr", "/ID:255"}), 0);
    ASSERT_TRUE(wait_until([&] { return lines_of("process.main", "Chime").size() == before + 1; }));
    EXPECT_EQ(json_field(lines_of("process.main", "Chime").back(), "cmdline"), "");
    EXPECT_EQ(FindWindowW(u"Corvmgr", u"Corvmgr"), nullptr);
  }
}

// The message box serves as the end marker: once it is logged the attempts are over and their
// number can be checked exactly.
TEST_F(ManagerTest, AMainProgramThatCannotStartIsReportedAfterSixAttempts) {
  std::filesystem::remove(device_.root() / "IPSM" / "Program Files" / "Corvane" / "Corvane.exe");
  ASSERT_NE(start(kManagerProgram, u"/ID:2"), 0u);
  ASSERT_TRUE(wait_until([this] { return !lines_of("msgbox", "Corvmgr").empty(); },
                         std::chrono::seconds(20)));
  std::string box = lines_of("msgbox", "Corvmgr").front();
  EXPECT_EQ(json_field(box, "text"), "Can't launch \\IPSM\\Program Files\\Corvane\\Corvane.exe!");
  EXPECT_EQ(json_field(box, "caption"), "Error");
  std::vector<std::string> attempts = lines_of("process.start.failed", "Corvmgr");
  ASSERT_EQ(attempts.size(), 6u);
  // Six attempts leave five gaps. Only differences between log times mean anything, as their
  // origin is arbitrary, and 450 ms is a lower bound with no upper one, so a slow host does not
  // fail the test.
  for (size_t index = 1; index < attempts.size(); ++index) {
    EXPECT_GE(log_time_ms(attempts[index]) - log_time_ms(attempts[index - 1]), 450);
  }
  // The manager stays resident for the next event.
  HWND resident = FindWindowW(u"Corvmgr", u"Corvmgr");
  ASSERT_NE(resident, nullptr);
  PostMessageW(resident, WM_CLOSE, 0, 0);
}

TEST_F(ManagerTest, ArmingWithNoServiceToDeliverIsReportedAndStoresNoHandle) {
  // No service runs, and the one the calls would start is missing.
  ASSERT_EQ(corv({"stop"}), 0);
  ::setenv("CORV_NOTIFYD", "/nonexistent/corv-notifyd", 1);
  set_alarm(0, true, 7, 0);
  // The manager is started while CORV_NOTIFYD points at a missing program, because a process takes
  // its environment over when it starts. Setting the variable later would not reach it.
  DWORD manager = start(kManagerProgram, nullptr);
  ASSERT_NE(manager, 0u);
  bool reported = wait_until([this] { return !lines_of("msgbox", "Corvmgr").empty(); });
  ::unsetenv("CORV_NOTIFYD");
  // The result is checked only after the variable is removed: a failing ASSERT returns at once and
  // would otherwise leave the bad path set for later tests in the same process.
  ASSERT_TRUE(reported) << "the failure was not shown";
  std::string box = lines_of("msgbox", "Corvmgr").front();
  EXPECT_EQ(json_field(box, "text"), "Failed to set alarm!");
  EXPECT_EQ(json_field(box, "caption"), "Corvane");
  EXPECT_TRUE(notify::NotificationStore().pending().empty());
  EXPECT_TRUE(lines_of("notify.set").empty());
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane\\Alarms\\0", 0,
                          KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  DWORD handle = 0;
  DWORD size = sizeof handle;
  // A value that does not exist and a stored 0 both count as no handle, so a failed query is
  // turned into 0 before the comparison.
  if (RegQueryValueExW(key, u"AlarmHandle", nullptr, nullptr, reinterpret_cast<BYTE*>(&handle),
                       &size) != ERROR_SUCCESS) {
    handle = 0;
  }
  RegCloseKey(key);
  EXPECT_EQ(handle, 0u);

  // The manager stays resident, as after any start without an event.
  ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvmgr", u"Corvmgr") != nullptr; }));
  // An exit code of 0 shows that the failed arming did not keep the manager from closing normally.
  PostMessageW(FindWindowW(u"Corvmgr", u"Corvmgr"), WM_CLOSE, 0, 0);
  EXPECT_EQ(wait_for_exit(manager), 0);
}

}  // namespace
}  // namespace corv::testing
