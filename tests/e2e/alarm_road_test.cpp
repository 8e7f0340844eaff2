// The road of one alarm with the real programs: the notification service starts the
// manager, which wakes the device, starts the main program after its wait and stays
// resident to hand the next event to the running main program.
#include "core/program_messages.h"
#include "corv/notify.h"
#include "corv/text.h"
#include "e2e/e2e_fixture.h"

namespace corv::testing {
namespace {

using AlarmRoadTest = EndToEndTest;

bool ReceivedEvent(const std::string& program, int event_id, const std::string& kind) {
  for (const std::string& line : log_lines("window.receive")) {
    if (json_field(line, "prog") == program && json_number(line, "message") == WM_ALARM_EVENT &&
        json_number(line, "wparam") == event_id && json_field(line, "kind") == kind) {
      return true;
    }
  }
  return false;
}

TEST_F(AlarmRoadTest, ManagerStartsTheMainProgramThenHandsItTheNextEvent) {
  // Alarm 1 (index 0) is due a few seconds from now on the device clock.
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:54"}), 0);
  set_alarm(0, true, 7, 0);

  // A plain start arms it; then the user closes the program.
  DWORD first = start(kMainProgram, nullptr);
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"Corvane") != nullptr; }));
  ASSERT_TRUE(wait_until([this] { return !lines_of("notify.set", "Corvane").empty(); }));
  PostMessageW(FindWindowW(u"Corvane", u"Corvane"), WM_CLOSE, 0, 0);
  ASSERT_EQ(wait_for_exit(first), 0);

  // At the due time the service starts the manager with the alarm's event.
  ASSERT_TRUE(wait_until(
      [this] {
        for (const std::string& line : lines_of("notify.fire")) {
          if (json_field(line, "args") == "/ID:0") return true;
        }
        return false;
      },
      std::chrono::seconds(20)));
  // It wakes the device, and about 3 s later starts the main program with the event.
  ASSERT_TRUE(wait_until([this] { return !lines_of("process.start", "Corvmgr").empty(); }));
  // The installer's run of the manager and the one for the clock's change came first.
  std::vector<std::string> manager_main;
  for (const std::string& line : lines_of("process.main", "Corvmgr")) {
    if (json_field(line, "cmdline") == "/ID:0") manager_main.push_back(line);
  }
  ASSERT_FALSE(manager_main.empty());
  EXPECT_EQ(json_field(manager_main.front(), "cmdline"), "/ID:0");
  EXPECT_FALSE(lines_of("power.set", "Corvmgr").empty());
  std::string launch = lines_of("process.start", "Corvmgr").front();
  EXPECT_EQ(json_field(launch, "path"), "\\IPSM\\Program Files\\Corvane\\Corvane.exe");
  EXPECT_EQ(json_field(launch, "cmdline"), "/ID:0");
  int64_t waited = log_time_ms(launch) - log_time_ms(manager_main.front());
  EXPECT_GE(waited, 2900);
  EXPECT_LT(waited, 6000);

  // The manager stays resident; the main program runs.
  ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"Corvane") != nullptr; }));
  EXPECT_NE(FindWindowW(u"Corvmgr", u"Corvmgr"), nullptr);

  // A second event goes through the resident manager to the running main program.
  SYSTEMTIME soon{};
  GetLocalTime(&soon);
  WCHAR application[] = u"\\Application Data\\Corvane\\Corvmgr.exe";
  WCHAR arguments[] = u"/ID:4";
  CE_NOTIFICATION_TRIGGER trigger{CE_NOTIFICATION_TRIGGER_SIZE, CNT_TIME, 0, application,
                                  arguments, soon, soon};
  CE_USER_NOTIFICATION user{};
  ASSERT_NE(CeSetUserNotificationEx(nullptr, &trigger, &user), nullptr);
  ASSERT_TRUE(wait_until([] { return ReceivedEvent("Corvane", 4, "post"); },
                         std::chrono::seconds(20)));
  EXPECT_TRUE(ReceivedEvent("Corvmgr", 4, "send"));
}

TEST_F(AlarmRoadTest, ASecondStartHandsItsEventToTheRunningCopyAndEnds) {
  DWORD first = start(kMainProgram, nullptr);
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"Corvane") != nullptr; }));

  DWORD second = start(kMainProgram, u"/ID:3");
  ASSERT_NE(second, 0u);
  EXPECT_EQ(wait_for_exit(second), 1);
  ASSERT_TRUE(wait_until([] { return ReceivedEvent("Corvane", 3, "post"); }));
  for (const std::string& line : lines_of("window.show", "Corvane")) {
    EXPECT_NE(json_number(line, "pid"), static_cast<int64_t>(second)) << "the second start made a window";
  }
  EXPECT_EQ(lines_of("window.show", "Corvane").size(), 1u);
}

}  // namespace
}  // namespace corv::testing
