// With no sound output at all, an alarm still rings on time: its dialog shows a second
// after the beep, as always, in front and with the host window raised, and the device log
// says why nothing sounds; once an output is there again, the ring sounds. With the real
// programs and service.
#include "corv/window.h"
#include "e2e/e2e_fixture.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

constexpr const char* AlarmKey = "Software\\Marlstone\\Corvane\\Alarms\\2";
// From the main program's start for the alarm: its start-up, the beep, the second's wait
// after it, and some slack; not the sound engine's attempts to start.
constexpr int64_t OnTime = 3000;

class SilentRingTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    // Whatever the install started goes, so that every program from now on finds no output.
    corv({"stop"});
    device_.set_property("audio_driver", "no-such-driver");
  }
};

TEST_F(SilentRingTest, WithoutSoundOutputTheRingOpensOnTimeAndSaysWhyItIsSilent) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:53"}), 0);
  set_alarm(2, true, 7, 0);
  ASSERT_EQ(corv({"reg", "set", AlarmKey, "Days", "dword", "127"}), 0);
  start_and_close_main_program();

  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.open", "Corvane").empty(); },
                         std::chrono::seconds(40)));
  // The manager starts the main program for the alarm.
  std::vector<std::string> starts = lines_of("process.start", "Corvmgr");
  ASSERT_FALSE(starts.empty());
  std::string shown = last_dialog_shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(log_time_ms(shown) - log_time_ms(starts.front()), OnTime);
  std::vector<std::string> raised = lines_of("display.raise", "Corvane");
  ASSERT_FALSE(raised.empty()) << "the host window was not raised for the ring";
  EXPECT_EQ(json_field(raised.back(), "title"), "Alarm 3");
  std::vector<std::string> notes = lines_of("debug", "Corvane");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(json_field(notes.front(), "text"),
            "The ring is silent: the sound output cannot be opened.");

  // The output comes back (a sound server after a resume, a speaker plugged in): the ring
  // sounds within a tick, and the silence was told once.
  EXPECT_TRUE(lines_of("sound.play", "Corvane").empty());
  device_.set_property("audio_driver", "dummy");
  EXPECT_TRUE(wait_until([this] { return !lines_of("sound.play", "Corvane").empty(); },
                         std::chrono::seconds(10)))
      << "the ring stayed silent once the output was back";
  EXPECT_EQ(lines_of("debug", "Corvane").size(), 1u);

  // The ring stops as usual.
  CommandRun run = run_device_command({"key", "F2"}, device_.folder());
  EXPECT_EQ(run.exit_code, 0) << run.error;
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
  EXPECT_EQ(json_number(lines_of("dialog.end", "Corvane").front(), "result"), IDCANCEL);
}

}  // namespace
}  // namespace corv::testing
