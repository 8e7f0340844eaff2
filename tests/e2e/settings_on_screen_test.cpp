// The user changes the general settings and the snooze time through the screen alone, with
// the device command's keys, and the face and the next ring follow: 12-hour time shows the
// AM/PM strip, a snooze of 7 minutes snoozes 7 minutes, a longest ring of 1 minute ends an
// unanswered ring after a minute.
#include <filesystem>

#include "app/resources/dialog_ids.h"
#include "e2e/on_screen_fixture.h"
#include "support/host_program.h"
#include "support/png_file.h"

namespace corv::testing {

namespace {

constexpr const char* AlarmThreeKey = "Software\\Marlstone\\Corvane\\Alarms\\2";
constexpr COLORREF Yellow = RGB(255, 255, 0);
// Where the 12-hour face draws "AM" and "PM" on a 240 x 320 screen, above the digits.
constexpr int StripLeft = 80, StripTop = 45, StripRight = 160, StripBottom = 75;
// The two letters in yellow are a few hundred pixels; a stray pixel is not a strip.
constexpr int StripPixels = 50;

class SettingsOnScreenTest : public OnScreenTest {
 protected:
  // The menu's command at this place, from the top, with the right soft key.
  void menu_command(int downs) {
    size_t popups = windows_shown("MenuPopup");
    key("F2");
    wait_for_window("MenuPopup", popups);
    for (int down = 0; down < downs; ++down) key("Down");
    size_t dialogs = windows_shown("Dialog");
    key("Enter");
    wait_for_window("Dialog", dialogs);
  }
  DWORD start_main_program() {
    DWORD program = start(kMainProgram, nullptr);
    EXPECT_NE(program, 0u);
    wait_for_main_window_in_front();
    return program;
  }
  // The user ends Corvane with the menu's last command.
  void end_main_program(DWORD program) {
    size_t popups = windows_shown("MenuPopup");
    key("F2");
    wait_for_window("MenuPopup", popups);
    key("Up");
    // The program may be gone before the key's release reaches it: no answer is needed.
    corv({"key", "Enter"});
    ASSERT_EQ(wait_for_exit(program), 0);
  }
  // Alarm 3 every day at 07:00, the device clock a little before it.
  void set_alarm_three() {
    ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:30"}), 0);
    set_alarm(2, true, 7, 0);
    ASSERT_EQ(corv({"reg", "set", AlarmThreeKey, "Days", "dword", "127"}), 0);
  }
  // The main program started by the manager for the alarm opens its ringing dialog.
  std::string wait_for_ring() {
    std::string opened;
    EXPECT_TRUE(wait_until(
        [&] {
          for (const std::string& line : lines_of("dialog.open", "Corvane")) {
            if (json_field(line, "caption") == "Alarm 3") {
              opened = line;
              return true;
            }
          }
          return false;
        },
        std::chrono::seconds(60)));
    return opened;
  }
  // The yellow pixels of the main program's screen inside the strip's place.
  int strip_pixels() {
    std::filesystem::path shot = device_.folder() / "face.png";
    EXPECT_EQ(corv({"shot", shot.string()}), 0);
    Png picture = read_png(shot);
    EXPECT_TRUE(picture.read && !picture.pixels.empty());
    int count = 0;
    for (int y = StripTop; y < StripBottom && y < static_cast<int>(picture.height); ++y) {
      for (int x = StripLeft; x < StripRight && x < static_cast<int>(picture.width); ++x) {
        if (picture.at(x, y) == Yellow) ++count;
      }
    }
    std::filesystem::remove(shot);
    return count;
  }
};

TEST_F(SettingsOnScreenTest, TwelveHourTimeChosenWithKeysShowsTheAmPmStrip) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:50:00"}), 0);
  start_main_program();
  EXPECT_EQ(strip_pixels(), 0);

  // "Общие Настройки", the menu's fifth command; the focus opens on the 24-hour switch.
  menu_command(4);
  keys({"Enter", "F1"});
  EXPECT_EQ(wait_for_dialog_end(DialogGeneralSettings), 1);
  EXPECT_TRUE(wait_until([&] { return strip_pixels() > StripPixels; }));
  EXPECT_EQ(run_device_command({"reg", "get", "Software\\Marlstone\\Corvane", "24HourTime"},
                               device_.folder())
                .out,
            "0\n");
}

TEST_F(SettingsOnScreenTest, SnoozeOfSevenMinutesChosenWithKeysSnoozesSevenMinutes) {
  set_alarm_three();
  DWORD program = start_main_program();
  // "Время Подремать", the menu's fourth command. The spinner opens at 0:15 with the focus
  // on the hours' up arrow: the tens' down arrow once, the minutes' up arrow twice.
  menu_command(3);
  keys({"Down", "Down", "Down", "Down", "Enter", "Up", "Up", "Enter", "Enter", "F1"});
  EXPECT_EQ(wait_for_dialog_end(DialogSnoozeTime), 1);
  EXPECT_EQ(run_device_command({"reg", "get", "Software\\Marlstone\\Corvane", "SnoozeTime"},
                               device_.folder())
                .out,
            "7\n");
  end_main_program(program);

  std::string ring = wait_for_ring();
  ASSERT_FALSE(ring.empty()) << "alarm 3 did not ring";
  EXPECT_EQ(json_field(ring, "t").substr(0, 16), "2026-12-22T07:00");
  key("F1");
  ASSERT_TRUE(wait_until([] {
    return pending_start(u"/ID:2").substr(0, 16) == "2026-12-22T07:07";
  })) << pending_start(u"/ID:2");
  CommandRun listed = run_device_command({"notify", "list"}, device_.folder());
  EXPECT_NE(listed.out.find("2026-12-22T07:07"), std::string::npos) << listed.out;
}

TEST_F(SettingsOnScreenTest, LongestRingOfOneMinuteChosenWithKeysEndsAnUnansweredRing) {
  set_alarm_three();
  DWORD program = start_main_program();
  // The minutes' list below the two switches: from 5 two entries back to 1.
  menu_command(4);
  keys({"Down", "Down", "Left", "Left", "F1"});
  EXPECT_EQ(wait_for_dialog_end(DialogGeneralSettings), 1);
  EXPECT_EQ(run_device_command({"reg", "get", "Software\\Marlstone\\Corvane", "MaxTime"},
                               device_.folder())
                .out,
            "1\n");
  end_main_program(program);

  std::string ring = wait_for_ring();
  ASSERT_FALSE(ring.empty()) << "alarm 3 did not ring";
  // Nobody answers: the ring ends by itself with the time-out's result, about a minute on.
  std::string ended;
  ASSERT_TRUE(wait_until(
      [&] {
        std::vector<std::string> ends = lines_of("dialog.end", "Corvane");
        for (auto line = ends.rbegin(); line != ends.rend(); ++line) {
          if (json_field(*line, "caption") == "Alarm 3") {
            ended = *line;
            return true;
          }
        }
        return false;
      },
      std::chrono::seconds(100)));
  EXPECT_EQ(json_number(ended, "result"), IDCANCEL);
  int64_t rang_ms = log_time_ms(ended) - log_time_ms(ring);
  EXPECT_GT(rang_ms, 50000);
  EXPECT_LT(rang_ms, 75000);
  ASSERT_TRUE(wait_until([this] { return !lines_of("msgbox", "Corvane").empty(); }));
  EXPECT_EQ(json_field(lines_of("msgbox", "Corvane").back(), "text"),
            "Сигнал был выключён, было достигнуто максимальное время");
}

}  // namespace
}  // namespace corv::testing
