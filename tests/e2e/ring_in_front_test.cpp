// A ringing dialog stays in front whatever else arrives: two alarms at the same minute,
// with the real programs and the real notification service. The second alarm's event
// reaches the running main program through the manager, which brings the main window to
// the front; the first alarm's dialog must keep the soft keys, and the second alarm rings
// once the first has been stopped.
#include "corv/window.h"
#include "e2e/e2e_fixture.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

constexpr const char* NextMorning = "2026-12-23T07:00:00.000";

class RingInFrontTest : public EndToEndTest {
 protected:
  void every_day_at_seven(int index) {
    std::string key = "Software\\Marlstone\\Corvane\\Alarms\\" + std::to_string(index);
    set_alarm(index, true, 7, 0);
    ASSERT_EQ(corv({"reg", "set", key, "Days", "dword", "127"}), 0);
    ASSERT_EQ(corv({"reg", "set", key, "AlarmSound", "sz", "buzz.wav"}), 0);
  }
};

TEST_F(RingInFrontTest, SecondAlarmOfTheMinuteLeavesTheRingingDialogInFront) {
  // The device clock runs from a few seconds before the alarms.
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:55"}), 0);
  every_day_at_seven(0);
  every_day_at_seven(1);
  start_and_close_main_program();
  ASSERT_EQ(pending_start(u"/ID:0"), "2026-12-22T07:00:00.000");
  ASSERT_EQ(pending_start(u"/ID:1"), "2026-12-22T07:00:00.000");

  // One of the two rings; the other's event comes while it rings: it is armed again at once
  // for its next occurrence, and waits.
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.open", "Corvane").empty(); },
                         std::chrono::seconds(40)));
  std::string caption = json_field(lines_of("dialog.open", "Corvane").front(), "caption");
  ASSERT_TRUE(caption == "Alarm 1" || caption == "Alarm 2") << caption;
  const std::u16string rang = caption == "Alarm 1" ? u"/ID:0" : u"/ID:1";
  const std::u16string held_off = caption == "Alarm 1" ? u"/ID:1" : u"/ID:0";
  ASSERT_TRUE(
      wait_until([&] { return pending_start(held_off) == NextMorning; }, std::chrono::seconds(30)))
      << pending_start(held_off);

  // The user's stop key reaches the ringing dialog.
  CommandRun run = run_device_command({"key", "F2"}, device_.folder());
  EXPECT_EQ(run.exit_code, 0) << run.error;
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); },
                         std::chrono::seconds(10)))
      << "the stop key did not reach the ringing dialog";
  EXPECT_EQ(json_number(lines_of("dialog.end", "Corvane").front(), "result"), IDCANCEL);

  // Then the other alarm rings, with its own name, and its stop key stops it.
  ASSERT_TRUE(wait_until([this] { return lines_of("dialog.open", "Corvane").size() == 2; },
                         std::chrono::seconds(15)))
      << "the second alarm of the minute never rang";
  std::string second = json_field(lines_of("dialog.open", "Corvane").back(), "caption");
  EXPECT_NE(second, caption);
  run = run_device_command({"key", "F2"}, device_.folder());
  EXPECT_EQ(run.exit_code, 0) << run.error;
  ASSERT_TRUE(wait_until([this] { return lines_of("dialog.end", "Corvane").size() == 2; },
                         std::chrono::seconds(10)));
  EXPECT_EQ(lines_of("dialog.open", "Corvane").size(), 2u);
  EXPECT_TRUE(wait_until([&] { return pending_start(rang) == NextMorning; }))
      << pending_start(rang);
  EXPECT_EQ(pending_start(held_off), NextMorning);
}

}  // namespace
}  // namespace corv::testing
