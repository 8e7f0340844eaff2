// A user starts a countdown and switches the hourly chime through the screen alone, with
// the device command's keys: the countdown of 0:02 from "Инструменты" counts down on the
// face, rings with the built-in buzzer at its end and, once stopped, leaves the clock; the
// chime switched on is pending one second past the next full hour, and gone once off.
#include <filesystem>

#include "app/resources/dialog_ids.h"
#include "e2e/on_screen_fixture.h"
#include "support/host_program.h"
#include "support/png_file.h"

namespace corv::testing {
namespace {

constexpr const char* CountdownArguments = "/ID:254";
constexpr const char* ChimeArguments = "/ID:255";
constexpr const char* MainKey = "Software\\Marlstone\\Corvane";

class CountdownChimeOnScreenTest : public OnScreenTest {
 protected:
  size_t lines(const std::string& event) { return lines_of(event, "Corvane").size(); }
  // The rows of the main program's screen between top and bottom, as RGB bytes.
  std::vector<uint8_t> screen_rows(uint32_t top, uint32_t bottom) {
    std::filesystem::path shot = device_.folder() / "face.png";
    EXPECT_EQ(corv({"shot", shot.string()}), 0);
    Png picture = read_png(shot);
    std::filesystem::remove(shot);
    EXPECT_TRUE(picture.read && picture.height >= bottom);
    if (!picture.read || picture.height < bottom) return {};
    size_t row = static_cast<size_t>(picture.width) * 3;
    return {picture.pixels.begin() + static_cast<std::ptrdiff_t>(top * row),
            picture.pixels.begin() + static_cast<std::ptrdiff_t>(bottom * row)};
  }
  std::string reg_get(const char* value) {
    std::string out = run_device_command({"reg", "get", MainKey, value}, device_.folder()).out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  void start_main_program() {
    ASSERT_NE(start(kMainProgram, nullptr), 0u);
    wait_for_main_window_in_front();
  }
};

// The strip above the digits (device pixel rows of the 240 x 320 screen): empty on the
// clock, COUNTDOWN while the countdown runs.
constexpr uint32_t StripTop = 40, StripBottom = 80;

TEST_F(CountdownChimeOnScreenTest, CountdownStartedWithKeysCountsDownRingsAndLeavesTheClock) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T09:15:10"}), 0);
  start_main_program();
  std::vector<uint8_t> clock = screen_rows(StripTop, StripBottom);

  // "Инструменты" > "Обратный отсчет" > "Начать Обратный отсчет".
  size_t dialogs = windows_shown("Dialog");
  keys({"F1", "Down", "Right", "Enter"});
  wait_for_window("Dialog", dialogs);
  // The dialog offers 0:30 with the focus on the hours' up button: the minutes' up button
  // twice, then the tens' down button three times, makes 0:02; "Старт" is the left soft key.
  keys({"Down", "Down", "Enter", "Enter", "Down", "Down", "Enter", "Enter", "Enter", "F1"});
  EXPECT_EQ(wait_for_dialog_end(DialogCountdown), 1065);
  EXPECT_EQ(reg_get("Countdown"), "1");
  EXPECT_EQ(reg_get("CountdownTime"), "2");
  EXPECT_NE(pending_start(u"/ID:254"), "");
  EXPECT_TRUE(wait_until([&] { return screen_rows(StripTop, StripBottom) != clock; }))
      << "the face does not show the countdown";

  // Two minutes on, the end rings with the buzzer; the stop key ends it.
  size_t opened = lines("sound.open");
  ASSERT_TRUE(wait_until([&] { return lines("sound.open") > opened; }, std::chrono::seconds(150)))
      << "the countdown did not ring";
  std::string sound = json_field(lines_of("sound.open", "Corvane").back(), "path");
  EXPECT_TRUE(sound.ends_with("\\CBuzzer.wav")) << sound;
  std::vector<std::string> fired = lines_of("notify.fire");
  ASSERT_FALSE(fired.empty());
  EXPECT_EQ(json_field(fired.back(), "args"), CountdownArguments);
  key("F1");
  EXPECT_TRUE(wait_until([&] { return reg_get("Countdown") == "0"; }));
  EXPECT_TRUE(wait_until([&] { return screen_rows(StripTop, StripBottom) == clock; }))
      << "the face did not return to the clock";
  EXPECT_EQ(pending_start(u"/ID:254"), "");
}

TEST_F(CountdownChimeOnScreenTest, ChimeSwitchedWithKeysIsPendingAfterTheFullHourThenGone) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:58:20"}), 0);
  start_main_program();
  struct Switch {
    const char* chime;
    const char* pending;
  };
  // The dialog opens with the focus on its switch: Enter flips it, F1 is OK.
  for (const Switch& turn : {Switch{"1", "2026-12-22T07:00:01.000"}, Switch{"0", ""}}) {
    SCOPED_TRACE(turn.chime);
    size_t ended = lines("dialog.end");
    size_t dialogs = windows_shown("Dialog");
    keys({"F1", "Down", "Down", "Enter"});
    wait_for_window("Dialog", dialogs);
    keys({"Enter", "F1"});
    ASSERT_TRUE(wait_until([&] { return lines("dialog.end") > ended; }));
    EXPECT_EQ(wait_for_dialog_end(DialogChime), 1);
    EXPECT_TRUE(wait_until([&] { return reg_get("Chime") == turn.chime; })) << reg_get("Chime");
    EXPECT_EQ(pending_start(u"/ID:255"), turn.pending);
    CommandRun listed = run_device_command({"notify", "list"}, device_.folder());
    EXPECT_EQ(listed.out.find(ChimeArguments) != std::string::npos, turn.pending[0] != 0)
        << listed.out;
  }
}

}  // namespace
}  // namespace corv::testing
