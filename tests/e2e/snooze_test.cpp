// A snoozed alarm on a device with the real programs and service: the re-arms that a zone
// change, a clock change and the main program's end bring keep the snooze at its moment,
// and it rings.
#include <string>

#include "corv/notify.h"
#include "e2e/e2e_fixture.h"
#include "support/host_program.h"

namespace corv::testing {

namespace {

constexpr const char* AlarmOneKey = "Software\\Marlstone\\Corvane\\Alarms\\0";

class SnoozeTest : public EndToEndTest {
 protected:
  size_t manager_runs() { return lines_of("process.exit", "Corvmgr").size(); }

  // Runs the device command and waits for the manager's re-arm that the change brings.
  void change_and_wait_for_manager(const std::vector<std::string>& command) {
    size_t runs = manager_runs();
    ASSERT_EQ(corv(command), 0);
    ASSERT_TRUE(wait_until([&] { return manager_runs() > runs; }, std::chrono::seconds(15)))
        << "the service did not run the manager for the change";
  }
};

TEST_F(SnoozeTest, ASnoozeOutlivesZoneAndClockChangesAndTheProgramsEndAndRings) {
  device_.set_property("time_zone", "Europe/Moscow");
  ASSERT_EQ(corv({"time", "set", "2027-01-12T07:00:00"}), 0);
  set_alarm(0, true, 7, 0);
  ASSERT_EQ(corv({"reg", "set", AlarmOneKey, "Days", "dword", "127"}), 0);
  ASSERT_EQ(corv({"reg", "set", "Software\\Marlstone\\Corvane", "SnoozeTime", "dword", "10"}), 0);
  ASSERT_NE(CeRunAppAtEvent(kManagerProgram, NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
  ASSERT_NE(CeRunAppAtEvent(kManagerProgram, NOTIFICATION_EVENT_TZ_CHANGE), FALSE);

  // The alarm rings and the user snoozes it.
  DWORD process = start(kMainProgram, u"/ID:0");
  ASSERT_NE(process, 0u);
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.open", "Corvane").empty(); },
                         std::chrono::seconds(20)));
  ASSERT_EQ(corv({"key", "F1"}), 0);
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
  const std::string snoozed = pending_start(u"/ID:0");
  ASSERT_EQ(snoozed.substr(0, 15), "2027-01-12T07:1") << snoozed;
  const std::string rest = snoozed.substr(15);  // "M:SS.mmm", after the tens of minutes
  const std::string in_tokyo = "2027-01-12T13:1" + rest;

  // Tokyo is six hours ahead of Moscow: the same moment is six hours later there.
  change_and_wait_for_manager({"tz", "set", "Asia/Tokyo"});
  EXPECT_EQ(pending_start(u"/ID:0"), in_tokyo);

  // The user ends the main program, which re-arms every alarm as it goes.
  PostMessageW(FindWindowW(u"Corvane", u"Corvane"), WM_CLOSE, 0, 0);
  ASSERT_EQ(wait_for_exit(process), 0);
  EXPECT_EQ(pending_start(u"/ID:0"), in_tokyo);

  // The clock is set to shortly before the snooze: the re-arm keeps it, and it rings.
  size_t rings = lines_of("dialog.open", "Corvane").size();
  change_and_wait_for_manager({"time", "set", "2027-01-12T13:1" + rest.substr(0, 1) + ":00"});
  EXPECT_EQ(pending_start(u"/ID:0"), in_tokyo);
  EXPECT_TRUE(wait_until([&] { return lines_of("dialog.open", "Corvane").size() > rings; },
                         std::chrono::seconds(75)))
      << "the snooze did not ring";
}

}  // namespace
}  // namespace corv::testing
