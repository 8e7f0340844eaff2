// A freshly installed device is finished as an installation leaves it: the manager has run
// once, so the device is registered for time and zone changes and nothing else runs.
#include <string>

#include "base/unicode.h"
#include "corv/notify.h"
#include "corv/window.h"
#include "e2e/e2e_fixture.h"
#include "notify/notification_store.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

using InstallTest = EndToEndTest;

// Both the registrations and the process log are inspected straight after SetUp, with no program
// started by the test itself, so whatever is found here was left by the installation.
TEST_F(InstallTest, AFreshDeviceIsRegisteredForTimeAndZoneChangesWithNoProgramLeftRunning) {
  std::vector<int64_t> events;
  for (const auto& registration : notify::NotificationStore().events()) {
    EXPECT_EQ(to_utf8(registration.application), "\\Application Data\\Corvane\\Corvmgr.exe");
    events.push_back(registration.event);
  }
  // The vectors must match in length and order, so a missing event, a third one or a second
  // registration of the same event fails as well.
  EXPECT_EQ(events, (std::vector<int64_t>{int64_t{NOTIFICATION_EVENT_TIME_CHANGE},
                                          int64_t{NOTIFICATION_EVENT_TZ_CHANGE}}));
  CommandRun list = run_device_command({"notify", "list"}, device_.folder());
  EXPECT_NE(list.out.find("1 (time change)\t\\Application Data\\Corvane\\Corvmgr.exe"),
            std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("12 (time zone change)\t\\Application Data\\Corvane\\Corvmgr.exe"),
            std::string::npos)
      << list.out;
  EXPECT_EQ(FindWindowW(u"Corvmgr", u"Corvmgr"), nullptr) << "the installer left the manager";
  // Each start has to be paired with an exit. A manager still running without a window would slip
  // past the window check above but leave one process.main line too many here.
  EXPECT_EQ(lines_of("process.main", "Corvmgr").size(), lines_of("process.exit", "Corvmgr").size());
}

// The alarm is first armed for 07:00 on the 22nd. After the clock goes back to 06:00 on the 21st
// that notification would be a day late, so the manager must replace it with 07:00 on the 21st.
TEST_F(InstallTest, ClockSetBackADayOnAFreshDeviceMovesTheAlarmToItsNextOccurrence) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:00:00"}), 0);
  set_alarm(0, true, 7, 0);
  // The user starts the clock, which arms the alarm, and closes it.
  DWORD clock = start(kMainProgram, nullptr);
  ASSERT_NE(clock, 0u);
  // Closing before the notification is logged could end the program with nothing armed, and the
  // window must exist before it can be sent WM_CLOSE.
  ASSERT_TRUE(wait_until([this] { return !lines_of("notify.set", "Corvane").empty(); }));
  ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"Corvane") != nullptr; }));
  PostMessageW(FindWindowW(u"Corvane", u"Corvane"), WM_CLOSE, 0, 0);
  ASSERT_EQ(wait_for_exit(clock), 0);
  ASSERT_EQ(pending_start_of("/ID:0"), "2026-12-22T07:00:00.000");

  ASSERT_EQ(corv({"time", "set", "2026-12-21T06:00:00"}), 0);
  EXPECT_TRUE(wait_until([] { return pending_start_of("/ID:0") == "2026-12-21T07:00:00.000"; },
                         std::chrono::seconds(20)))
      << "due " << pending_start_of("/ID:0");
  bool rearmed = false;
  // The log can hold several manager starts, so one with the time-change command line among them
  // is enough.
  for (const std::string& line : lines_of("process.main", "Corvmgr")) {
    rearmed = rearmed || json_field(line, "cmdline") == "AppRunAfterTimeChange";
  }
  EXPECT_TRUE(rearmed) << "the manager was not started for the time change";
}

}  // namespace
}  // namespace corv::testing
