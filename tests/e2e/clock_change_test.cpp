// Changing the device clock or zone with an alarm pending: the manager, registered for
// the change, re-arms the alarm before the service delivers anything, so the alarm rings
// at its next occurrence on the new clock and not at once.
#include "base/unicode.h"
#include "corv/notify.h"
#include "e2e/e2e_fixture.h"
#include "notify/notification_store.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

struct ClockChange {
  const char* name;
  std::vector<std::string> command;  // the device command that changes the clock
  const char* next_start;            // the alarm's pending local start time afterwards
  const char* next_due;              // and its due instant as `notify list` shows it
};

void PrintTo(const ClockChange& change, std::ostream* out) { *out << change.name; }

class ClockChangeTest : public EndToEndTest, public ::testing::WithParamInterface<ClockChange> {
 protected:
  std::string pending_start_of_alarm_0() {
    for (const auto& notification : notify::NotificationStore().pending()) {
      if (to_utf8(notification.arguments) == "/ID:0") return notification.start_local;
    }
    return "";
  }
};

TEST_P(ClockChangeTest, TheAlarmMovesToItsNextOccurrenceAndDoesNotRingAtOnce) {
  const ClockChange& change = GetParam();
  device_.set_property("time_zone", "Europe/Moscow");
  ASSERT_EQ(corv({"time", "set", "2027-01-12T06:00:00"}), 0);
  set_alarm(0, true, 7, 0);
  // The manager registers for both changes, as it does on its first start, and arms.
  ASSERT_NE(CeRunAppAtEvent(kManagerProgram, NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
  ASSERT_NE(CeRunAppAtEvent(kManagerProgram, NOTIFICATION_EVENT_TZ_CHANGE), FALSE);
  ASSERT_EQ(corv({"start", "Corvmgr", "AppRunAfterTimeChange"}), 0);
  ASSERT_EQ(pending_start_of_alarm_0(), "2027-01-12T07:00:00.000");
  size_t manager_runs = lines_of("process.exit", "Corvmgr").size();

  ASSERT_EQ(corv(change.command), 0);
  ASSERT_TRUE(wait_until([&] { return lines_of("process.exit", "Corvmgr").size() > manager_runs; },
                         std::chrono::seconds(15)))
      << "the service did not run the manager for the change";
  EXPECT_TRUE(wait_until([&] { return pending_start_of_alarm_0() == change.next_start; }))
      << "pending at " << pending_start_of_alarm_0();
  // Whatever the service was going to deliver after the change, it has delivered by now.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(lines_of("notify.fire").empty()) << lines_of("notify.fire").front();
  EXPECT_TRUE(lines_of("process.main", "Corvane").empty()) << "the main program was started";

  CommandRun list = run_device_command({"notify", "list"}, device_.folder());
  EXPECT_NE(list.out.find(std::string("/ID:0\t") + change.next_start + "\t" + change.next_due),
            std::string::npos)
      << list.out;
}

INSTANTIATE_TEST_SUITE_P(, ClockChangeTest,
                         ::testing::Values(
                             // 06:00 in Moscow is 12:00 in Tokyo: 07:00 has passed there today.
                             ClockChange{"ZoneEastPastTheAlarm",
                                         {"tz", "set", "Asia/Tokyo"},
                                         "2027-01-13T07:00:00.000",
                                         "due 2027-01-13T07:00:00.000+09:00"},
                             ClockChange{"ClockSetBackADay",
                                         {"time", "set", "2027-01-11T06:00:00"},
                                         "2027-01-11T07:00:00.000",
                                         "due 2027-01-11T07:00:00.000+03:00"},
                             ClockChange{"ClockSetForwardPastTheAlarm",
                                         {"time", "set", "2027-01-12T08:00:00"},
                                         "2027-01-13T07:00:00.000",
                                         "due 2027-01-13T07:00:00.000+03:00"}),
                         [](const ::testing::TestParamInfo<ClockChange>& info) {
                           return info.param.name;
                         });

// The hourly chime follows the change too: one second past the next full hour of the new
// clock, neither at once nor hours late.
TEST_F(ClockChangeTest, TheChimeMovesToTheNextFullHourOfTheNewClock) {
  device_.set_property("time_zone", "Europe/Moscow");
  ASSERT_EQ(corv({"time", "set", "2027-01-12T06:20:00"}), 0);
  ASSERT_EQ(corv({"reg", "set", "Software\\Marlstone\\Corvane", "Chime", "dword", "1"}), 0);
  ASSERT_NE(CeRunAppAtEvent(kManagerProgram, NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
  ASSERT_NE(CeRunAppAtEvent(kManagerProgram, NOTIFICATION_EVENT_TZ_CHANGE), FALSE);
  ASSERT_EQ(corv({"start", "Corvmgr", "AppRunAfterTimeChange"}), 0);
  ASSERT_TRUE(wait_until([] { return pending_start_of("/ID:255") == "2027-01-12T07:00:01.000"; }))
      << pending_start_of("/ID:255");

  struct Change {
    std::vector<std::string> command;
    const char* next_chime;
  };
  const Change changes[] = {
      {{"time", "set", "2027-01-12T08:59:58"}, "2027-01-12T09:00:01.000"},
      {{"time", "set", "2027-01-12T05:30:00"}, "2027-01-12T06:00:01.000"},
      // 05:30 in Moscow is 11:30 in Tokyo.
      {{"tz", "set", "Asia/Tokyo"}, "2027-01-12T12:00:01.000"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.command.back());
    size_t manager_runs = lines_of("process.exit", "Corvmgr").size();
    ASSERT_EQ(corv(change.command), 0);
    ASSERT_TRUE(
        wait_until([&] { return lines_of("process.exit", "Corvmgr").size() > manager_runs; },
                   std::chrono::seconds(15)));
    EXPECT_TRUE(wait_until([&] { return pending_start_of("/ID:255") == change.next_chime; }))
        << pending_start_of("/ID:255");
  }

  // With the main program running, it learns the chime's new handle, so that its own save
  // and re-arm as it ends keep the new notification rather than naming the old one.
  DWORD main_program = start(kMainProgram, nullptr);
  ASSERT_NE(main_program, 0u);
  ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"Corvane") != nullptr; }));
  size_t manager_runs = lines_of("process.exit", "Corvmgr").size();
  ASSERT_EQ(corv({"tz", "set", "Europe/Moscow"}), 0);
  ASSERT_TRUE(wait_until([&] { return lines_of("process.exit", "Corvmgr").size() > manager_runs; },
                         std::chrono::seconds(15)));
  EXPECT_TRUE(wait_until([] { return pending_start_of("/ID:255") == "2027-01-12T06:00:01.000"; }))
      << pending_start_of("/ID:255");
  PostMessageW(FindWindowW(u"Corvane", u"Corvane"), WM_CLOSE, 0, 0);
  ASSERT_EQ(wait_for_exit(main_program), 0);
  EXPECT_EQ(pending_start_of("/ID:255"), "2027-01-12T06:00:01.000");

  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(lines_of("notify.fire").empty()) << lines_of("notify.fire").front();
  EXPECT_TRUE(lines_of("process.main", "Chime").empty()) << "the chime sounded";
}

}  // namespace
}  // namespace corv::testing
