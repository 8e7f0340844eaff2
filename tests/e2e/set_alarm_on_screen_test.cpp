// A user sets an alarm entirely through the screen, with the device command's keys and
// typed text only: the alarm settings from the menu, alarm 2 switched on, a name, a time a
// minute ahead, two weekdays, a sound from the chooser, OK. Then the user ends Corvane, and
// the alarm rings at that minute with the name as caption and the chosen sound.
#include <filesystem>
#include <fstream>

#include "app/resources/dialog_ids.h"
#include "base/unicode.h"
#include "e2e/on_screen_fixture.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

constexpr const char* AlarmTwoKey = "Software\\Marlstone\\Corvane\\Alarms\\1";
// Tuesday, 22 December 2026; the alarm is set for 06:59.
constexpr const char* DeviceTime = "2026-12-22T06:58:20";
constexpr const char* AlarmName = "Подъём";
// Tuesday and Thursday.
constexpr int ChosenDays = (1 << 2) | (1 << 4);
// The second of the two files in the documents folder, as the chooser sorts them.
constexpr const char* ChosenSound = "\\My Documents\\Утренний звон.wav";

class SetAlarmOnScreenTest : public OnScreenTest {
 protected:
  // A value of alarm 2 as `corv reg get` prints it, without its line end.
  std::string reg_get(const char* value) {
    std::string out = run_device_command({"reg", "get", AlarmTwoKey, value}, device_.folder()).out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
};

TEST_F(SetAlarmOnScreenTest, AlarmSetWithKeysRingsAtItsMinuteWithItsNameAndSound) {
  // Two sounds of the user's in the documents folder, and nothing of the host's music.
  std::filesystem::path documents = device_.root() / "My Documents";
  std::filesystem::remove(documents / "My Music");
  std::filesystem::create_directories(documents);
  std::filesystem::path bell =
      device_.root() / "IPSM" / "Program Files" / "Corvane" / "sounds" / "CBell.wav";
  std::filesystem::copy_file(bell, documents / "Колокол.wav");
  std::filesystem::copy_file(bell, documents / "Утренний звон.wav");
  ASSERT_EQ(corv({"time", "set", DeviceTime}), 0);
  DWORD program = start(kMainProgram, nullptr);
  ASSERT_NE(program, 0u);
  ASSERT_NO_FATAL_FAILURE(wait_for_main_window_in_front());

  // The menu's third command opens the alarm settings.
  size_t dialogs = windows_shown("Dialog");
  keys({"F2", "Down", "Down", "Enter"});
  wait_for_window("Dialog", dialogs);

  // Alarm 2, switched on, named: Back erases the name a new alarm has, "БезИмени". The
  // dialog opens with the focus on its first control, the alarm list.
  keys({"Right", "Down", "Enter", "Down"});
  for (int erased = 0; erased < 8; ++erased) key("Escape");
  ASSERT_EQ(corv({"type", AlarmName}), 0);
  // 06:59: the hour one down from 07, the minute one down from 00; then no field picked.
  keys({"Down", "Right", "Down", "Right", "Down", "Right"});
  // The days in their full-screen list: Sunday, Monday, Wednesday, Friday and Saturday
  // ticked off, Tuesday and Thursday kept.
  size_t lists = windows_shown("ExpandedList");
  keys({"Down", "Enter"});
  wait_for_window("ExpandedList", lists);
  keys({"Enter", "Down", "Enter", "Down", "Down", "Enter", "Down", "Down", "Enter", "Down", "Enter",
        "F1"});
  // "Обзор", and the second file of the chooser.
  dialogs = windows_shown("Dialog");
  keys({"Down", "Enter"});
  wait_for_window("Dialog", dialogs);
  keys({"Down", "F1"});
  ASSERT_NE(wait_for_dialog_end(DialogSoundChooser), -100);
  // OK.
  key("F1");
  ASSERT_NE(wait_for_dialog_end(DialogAlarmSettings), -100);
  EXPECT_EQ(json_number(lines_of("dialog.end", "Corvane").back(), "result"), 1);
  EXPECT_EQ(reg_get("AlarmOn"), "1");
  EXPECT_EQ(reg_get("AlarmName"), AlarmName);
  EXPECT_EQ(reg_get("AThour"), "6");
  EXPECT_EQ(reg_get("ATmin"), "59");
  EXPECT_EQ(reg_get("Days"), std::to_string(ChosenDays));
  EXPECT_EQ(reg_get("AlarmSound"), ChosenSound);
  CommandRun listed = run_device_command({"notify", "list"}, device_.folder());
  EXPECT_NE(listed.out.find("/ID:1"), std::string::npos) << listed.out;
  EXPECT_EQ(pending_start(u"/ID:1"), "2026-12-22T06:59:00.000");

  // The user ends Corvane: the menu's last command.
  size_t popups = windows_shown("MenuPopup");
  key("F2");
  wait_for_window("MenuPopup", popups);
  key("Up");
  // The program may be gone before the key's release reaches it: no answer is needed.
  corv({"key", "Enter"});
  ASSERT_EQ(wait_for_exit(program), 0);

  // At 06:59 the alarm rings in a newly started Corvane, captioned with its name.
  ASSERT_TRUE(wait_until(
      [this] {
        for (const std::string& line : lines_of("window.show", "Corvane")) {
          if (json_field(line, "class") == "Dialog" && json_field(line, "title") == AlarmName) {
            return true;
          }
        }
        return false;
      },
      std::chrono::seconds(90)));
  ASSERT_TRUE(wait_until([this] { return !lines_of("sound.open", "Corvane").empty(); }));
  EXPECT_EQ(json_field(lines_of("sound.open", "Corvane").back(), "path"), ChosenSound);
  std::vector<std::string> fired = lines_of("notify.fire");
  ASSERT_FALSE(fired.empty());
  EXPECT_EQ(json_field(fired.back(), "args"), "/ID:1");
  EXPECT_EQ(json_field(fired.back(), "t").substr(0, 16), "2026-12-22T06:59");
}

// The same with the stylus on a 240 x 320 screen: the soft keys, the menu item, the
// spinner's arrow, the check box and the time picker's fields and arrow are tapped; only the
// name is typed. Where the taps land (device pixels):
constexpr int SoftKeyY = 307;
constexpr int LeftSoftKeyX = 60;    // "OK"
constexpr int RightSoftKeyX = 175;  // "Меню"
constexpr int MenuItemX = 120, AlarmSettingsItemY = 187;
constexpr int AlarmNextArrowX = 157, AlarmSpinnerY = 52;
constexpr int AlarmOnX = 12, AlarmOnY = 69;
constexpr int NameX = 80, NameY = 105;
constexpr int HourX = 12, MinuteX = 30, TimeY = 143;
constexpr int TimeDownArrowX = 160, TimeDownArrowY = 148;

TEST_F(SetAlarmOnScreenTest, AlarmSetWithTapsIsSavedAndArmed) {
  ASSERT_EQ(corv({"time", "set", DeviceTime}), 0);
  DWORD program = start(kMainProgram, nullptr);
  ASSERT_NE(program, 0u);
  ASSERT_NO_FATAL_FAILURE(wait_for_main_window_in_front());

  size_t popups = windows_shown("MenuPopup");
  tap(RightSoftKeyX, SoftKeyY);
  wait_for_window("MenuPopup", popups);
  size_t dialogs = windows_shown("Dialog");
  tap(MenuItemX, AlarmSettingsItemY);
  wait_for_window("Dialog", dialogs);

  tap(AlarmNextArrowX, AlarmSpinnerY);
  tap(AlarmOnX, AlarmOnY);
  tap(NameX, NameY);
  for (int erased = 0; erased < 8; ++erased) key("Escape");
  ASSERT_EQ(corv({"type", AlarmName}), 0);
  tap(HourX, TimeY);
  tap(TimeDownArrowX, TimeDownArrowY);
  tap(MinuteX, TimeY);
  tap(TimeDownArrowX, TimeDownArrowY);
  tap(LeftSoftKeyX, SoftKeyY);
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
  EXPECT_EQ(json_number(lines_of("dialog.end", "Corvane").back(), "result"), 1);

  EXPECT_EQ(reg_get("AlarmOn"), "1");
  EXPECT_EQ(reg_get("AlarmName"), AlarmName);
  EXPECT_EQ(reg_get("AThour"), "6");
  EXPECT_EQ(reg_get("ATmin"), "59");
  EXPECT_EQ(pending_start(u"/ID:1"), "2026-12-22T06:59:00.000");
}

}  // namespace
}  // namespace corv::testing
