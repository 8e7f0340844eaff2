// The sleep dialog through the main window's sleep command: it opens as the sleep settings
// say (the play key disabled while no source is chosen), a source chosen with "Выбрать" is
// the settings' at once and outlives "Отмена", and the play key refuses a source with
// nothing playable or a zero time with the dialog left open and no list behind. A start
// stores the time and its kind, sets the stop time, and leaves the list only to sleep mode.
#include "app/dialogs/sleep_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/sound_chooser.h"
#include "app/dialogs/spinner_dialog_fixture.h"
#include "app/dialogs/time_spinner.h"
#include "app/resources/command_ids.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/folder_browser_ids.h"
#include "app/resources/sleep_dialog_ids.h"
#include "app/resources/time_spinner_ids.h"
#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/sound/sleep_player.h"
#include "app/sound/sleep_state.h"
#include "base/unicode.h"
#include "core/settings_store.h"
#include "core/time_math.h"
#include "corv/controls.h"
#include "corv/registry.h"
#include "corv/text.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

constexpr char NothingPlayable[] = "Поддерживаемые файлы не найдены";
constexpr char ZeroTime[] = "Время должно быть больше чем ноль";
constexpr char16_t Bell[] = u"\\My Documents\\Колокол.wav";
constexpr char16_t EveningList[] = u"\\My Documents\\Вечер.asx";
constexpr char16_t EmptyList[] = u"\\My Documents\\Пусто.asx";
constexpr char16_t EmptyFolder[] = u"\\My Documents\\Пустая папка";

class SleepDialogTest : public SpinnerDialogTest {
 protected:
  void SetUp() override {
    SpinnerDialogTest::SetUp();
    Settings.SleepTime = 30;
    Settings.TimedSleep = 0;
    Settings.SleepPathType = SleepPathFolder;
    Settings.SleepPath[0] = 0;
    SleepList = nullptr;
    SleepStopTime = {};
    OperatingMode = ModeClock;
    ChooserWantsPlayLists = 0;
    // A sound, a playlist that names it, one that names only missing files, and a folder
    // without a sound.
    std::filesystem::path documents = host_path(u"\\My Documents");
    std::filesystem::create_directories(documents / "Пустая папка");
    std::filesystem::copy_file(host_path(built_in(u"CBell.wav")), documents / "Колокол.wav");
    write_play_list(documents / "Вечер.asx", Bell);
    write_play_list(documents / "Пусто.asx", u"\\My Documents\\Нет такого.wav");
  }

  void TearDown() override {
    if (OperatingMode == ModeSleep) StopSleepMode();
    PlayListFree(SleepList);
    SleepList = nullptr;
    SetCursor(nullptr);
    SpinnerDialogTest::TearDown();
  }

  static void write_play_list(const std::filesystem::path& file, const std::u16string& entry) {
    std::ofstream out(file, std::ios::binary);
    out << "<ASX VERSION=\"3.0\"><ENTRY><REF HREF=\"" << to_utf8(entry) << "\"/></ENTRY></ASX>\n";
  }

  // The sleep command with its steps inside the dialog, then a last one that ends it.
  void run_sleep(std::vector<std::function<bool()>> script) {
    script.insert(script.begin(), [] { return sleep_dialog() != nullptr; });
    run_command(CommandSleep, std::move(script));
  }

 public:
  static HWND sleep_dialog() { return FindWindowW(u"Dialog", u"Спать"); }
};

std::string text_of(int id) {
  WCHAR text[MAX_PATH] = {};
  GetDlgItemTextW(SleepDialogTest::sleep_dialog(), id, text, MAX_PATH);
  return to_utf8(text);
}

// A step that waits until the sleep dialog is in front again (a chooser or a box has
// gone), then does what it is given.
std::function<bool()> when_back(std::function<void()> action) {
  return [action] {
    HWND dialog = SleepDialogTest::sleep_dialog();
    if (dialog == nullptr || GetActiveWindow() != dialog) return false;
    action();
    return true;
  };
}

// "Выбрать" for one entry of the kind list, posted so that the chooser's loop runs the next
// steps.
std::function<bool()> choose_kind(int entry) {
  return when_back([entry] {
    HWND dialog = SleepDialogTest::sleep_dialog();
    SendDlgItemMessageW(dialog, SleepKindListId, LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(SleepChooseButtonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, SleepChooseButtonId)));
  });
}

std::function<bool()> press_when_back(WPARAM key) {
  return when_back([key] { RingTest::press(key); });
}

// Keys in the sound chooser, or in the folder browser when the kind is a folder.
std::function<bool()> in_chooser(int entry, WPARAM key, int presses_down) {
  return [entry, key, presses_down] {
    HWND chooser =
        FindWindowW(u"Dialog", entry == SleepKindFolderEntry ? u"Выбрать папку" : u"Выбрать звук");
    if (chooser == nullptr || !IsWindowVisible(chooser)) return false;
    for (int press = 0; press < presses_down; ++press) RingTest::press(VK_DOWN);
    RingTest::press(key);
    return true;
  };
}

void set_spinner(HWND dialog, int hours, int tens, int minutes) {
  auto digit = [](int value) { return std::u16string(1, static_cast<char16_t>(u'0' + value)); };
  SetDlgItemTextW(dialog, SpinnerHoursFieldId, to_utf16(std::to_string(hours)).c_str());
  SetDlgItemTextW(dialog, SpinnerTensFieldId, digit(tens).c_str());
  SetDlgItemTextW(dialog, SpinnerMinutesFieldId, digit(minutes).c_str());
}

std::u16string stored_text(LPCWSTR name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane", 0, 0, &key) !=
      ERROR_SUCCESS)
    return u"(no key)";
  WCHAR text[MAX_PATH] = {};
  DWORD size = sizeof text;
  LONG result = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? std::u16string(text) : u"(none)";
}

LONGLONG stored_number(LPCWSTR name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane", 0, 0, &key) !=
      ERROR_SUCCESS)
    return -1;
  DWORD value = 0;
  DWORD size = sizeof value;
  LONG result =
      RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? value : -1;
}

// The spinner, the radio buttons, the kind list (always on "Папка"), the kind label and
// the source line as stored; the play key works only with a source: pressed, it builds
// the list, which for these paths holds nothing and is told.
TEST_F(SleepDialogTest, OpensAsTheSettingsSay) {
  const std::u16string long_name =
      u"Очень длинное название музыки перед сном, которое не помещается в строку.mp3";
  struct Row {
    DWORD sleep_time;
    BOOL timed;
    LONG path_type;
    std::u16string path;
    const char* spinner;
    const char* kind;
    std::string source;  // "...": a start of long_name and "..."
    bool play_key;
  };
  const Row rows[] = {
      {150, 1, SleepPathFolder, u"\\Storage Card\\Music", "2:30", "Папка:", "Music", true},
      {1500, 0, SleepPathPlaylist, u"\\My Documents\\Нет.asx", "23:00", "Плейлист:", "Нет.asx",
       true},
      {30, 0, SleepPathFile, u"", "0:30", "Файл:", "Не выбран звук", false},
      {0, 1, 7, u"\\My Documents\\нет.mp3", "0:00", "Файл:", "нет.mp3", true},
      {TimeSpinnerMaxMinutes, 0, SleepPathFile, u"\\My Documents\\" + long_name, "23:59",
       "Файл:", "...", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(to_utf8(row.path) + " " + row.spinner);
    Settings.SleepTime = row.sleep_time;
    Settings.TimedSleep = row.timed;
    Settings.SleepPathType = row.path_type;
    lstrcpynW(Settings.SleepPath, row.path.c_str(), MAX_PATH);
    size_t boxes = message_texts().size();
    std::string spinner, kind, source, list_entry;
    UINT at_end = 0, after_time = 0;
    LRESULT entries = 0;
    bool open_after_play = false;
    run_sleep(
        {[&] {
           HWND dialog = sleep_dialog();
           spinner = spinner_shown();
           kind = text_of(SleepKindLabelId);
           source = text_of(SleepSourceLineId);
           at_end = IsDlgButtonChecked(dialog, SleepAtEndRadioId);
           after_time = IsDlgButtonChecked(dialog, SleepAfterTimeRadioId);
           entries = SendDlgItemMessageW(dialog, SleepKindListId, LB_GETCOUNT, 0, 0);
           LRESULT selected = SendDlgItemMessageW(dialog, SleepKindListId, LB_GETCURSEL, 0, 0);
           WCHAR entry[32] = {};
           SendDlgItemMessageW(dialog, SleepKindListId, LB_GETTEXT, static_cast<WPARAM>(selected),
                               reinterpret_cast<LPARAM>(entry));
           list_entry = to_utf8(entry);
           press(VK_F1);
           return true;
         },
         press_when_back(VK_F2)});
    open_after_play = message_texts().size() > boxes;
    EXPECT_EQ(spinner, row.spinner);
    EXPECT_EQ(kind, row.kind);
    if (row.source == "...") {
      EXPECT_TRUE(source.size() > 3 && source.ends_with("...") &&
                  to_utf8(long_name).starts_with(source.substr(0, source.size() - 3)))
          << source;
    } else {
      EXPECT_EQ(source, row.source);
    }
    EXPECT_EQ(after_time, row.timed ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(at_end, row.timed ? BST_UNCHECKED : BST_CHECKED);
    EXPECT_EQ(entries, 3);
    EXPECT_EQ(list_entry, "Папка");
    EXPECT_EQ(open_after_play, row.play_key);
    if (row.play_key) {
      EXPECT_EQ(message_texts().back(), NothingPlayable);
    }
    EXPECT_EQ(SleepList, nullptr);
    EXPECT_EQ(OperatingMode, ModeClock);
  }
}

// "Выбрать" takes a file or a playlist into the settings at once, with its kind and name,
// and enables the play key; a playlist naming nothing playable is refused at choice time,
// and leaving a chooser changes nothing. "Отмена" then starts nothing and keeps what was
// chosen, which the command saves.
TEST_F(SleepDialogTest, AChosenSourceIsTakenAtOnceAndOutlivesCancel) {
  struct Row {
    int entry;
    BYTE wants_play_lists;
    WPARAM chooser_key;  // F1 chooses the selected file, F2 leaves
    int presses_down;    // the chooser lists its files by name
    std::u16string path;
    LONG path_type;
    const char* kind;
    const char* source;
    std::vector<std::string> boxes;
  };
  // clang-format off
  const Row rows[] = {
      {SleepKindFileEntry, 0, VK_F1, 0, Bell, SleepPathFile, "Файл:", "Колокол.wav", {}},
      // The browser's first folder is the documents folder, which holds the sound; a name
      // after a first backslash alone is shown whole.
      {SleepKindFolderEntry, 1, VK_F1, 1, u"\\My Documents", SleepPathFolder, "Папка:",
       "\\My Documents", {}},
      {SleepKindFolderEntry, 0, VK_F2, 1, u"", SleepPathFile, "Файл:", "Не выбран звук", {}},
      {SleepKindPlayListEntry, 1, VK_F1, 0, EveningList, SleepPathPlaylist, "Плейлист:",
       "Вечер.asx", {}},
      {SleepKindPlayListEntry, 1, VK_F1, 1, u"", SleepPathFile, "Файл:", "Не выбран звук",
       {NothingPlayable}},
      {SleepKindFileEntry, 0, VK_F2, 0, u"", SleepPathFile, "Файл:", "Не выбран звук", {}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry * 10 + row.presses_down);
    // Nothing chosen yet, the kind a file: a folder chosen shows as its kind changing.
    Settings.SleepPathType = SleepPathFile;
    Settings.SleepPath[0] = 0;
    SaveSettings();
    // The sound chooser is told what to list; the folder browser needs no such word.
    ChooserWantsPlayLists =
        row.entry == SleepKindFolderEntry ? row.wants_play_lists : !row.wants_play_lists;
    size_t boxes_before = message_texts().size();
    std::string kind, source;
    run_sleep({choose_kind(row.entry), in_chooser(row.entry, row.chooser_key, row.presses_down),
               when_back([&] {
                 kind = text_of(SleepKindLabelId);
                 source = text_of(SleepSourceLineId);
                 // With a source the play key builds its list; the zero time then refuses.
                 set_spinner(sleep_dialog(), 0, 0, 0);
                 press(VK_F1);
               }),
               press_when_back(VK_F2)});
    EXPECT_EQ(ChooserWantsPlayLists, row.wants_play_lists);
    EXPECT_EQ(kind, row.kind);
    EXPECT_EQ(source, row.source);
    std::vector<std::string> texts = message_texts();
    std::vector<std::string> expected = row.boxes;
    if (!row.path.empty()) expected.push_back(ZeroTime);
    EXPECT_EQ(
        std::vector<std::string>(texts.begin() + static_cast<long>(boxes_before), texts.end()),
        expected);
    EXPECT_EQ(std::u16string(Settings.SleepPath), row.path);
    EXPECT_EQ(Settings.SleepPathType, row.path_type);
    EXPECT_EQ(stored_text(u"SleepPath"), row.path);
    EXPECT_EQ(stored_number(u"SleepPathType"), row.path_type);
    EXPECT_EQ(Settings.SleepTime, 30u) << "kept: nothing started";
    EXPECT_EQ(SleepList, nullptr);
    EXPECT_EQ(OperatingMode, ModeClock);
  }
}

// The two refusals of the play key: the box each shows (its caption, its buttons and icon,
// and whether the dialog owns it), with the dialog left open, no list left behind and the
// time not stored; cancel afterwards starts nothing. The list is built under the wait
// cursor, and the cursor from before is back afterwards.
TEST_F(SleepDialogTest, ThePlayKeyRefusesNothingPlayableAndAZeroTime) {
  struct Row {
    LONG path_type;
    const char16_t* path;
    bool timed;  // which radio button is ticked
    const char* text;
    const char* caption;
    int type;
    bool owned;
  };
  const Row rows[] = {
      {SleepPathFolder, EmptyFolder, true, NothingPlayable, "Corvane", MB_OK | MB_ICONERROR, true},
      {SleepPathFile, u"\\My Documents\\Нет такого.wav", true, NothingPlayable, "Corvane",
       MB_OK | MB_ICONERROR, true},
      {SleepPathFile, Bell, true, ZeroTime, "Error", MB_OK, false},
      // The time must be above zero even when playback is to stop at the end.
      {SleepPathPlaylist, EveningList, false, ZeroTime, "Error", MB_OK, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(to_utf8(row.path));
    Settings.SleepPathType = row.path_type;
    lstrcpynW(Settings.SleepPath, row.path, MAX_PATH);
    Settings.SleepTime = 30;
    Settings.TimedSleep = row.timed ? 0 : 1;
    size_t boxes = log_lines("msgbox").size();
    bool list_behind = true;
    size_t cursor_changes = 0;
    HCURSOR cursor_after = nullptr;
    run_sleep({[&] {
                 SetCursor(LoadCursorW(nullptr, IDC_ARROW));
                 cursor_changes = log_lines("display.cursor").size();
                 set_spinner(sleep_dialog(), 0, 0, 0);
                 CheckRadioButton(sleep_dialog(), SleepAtEndRadioId, SleepAfterTimeRadioId,
                                  row.timed ? SleepAfterTimeRadioId : SleepAtEndRadioId);
                 press(VK_F1);
                 return true;
               },
               when_back([&] {
                 list_behind = SleepList != nullptr;
                 cursor_after = GetCursor();
                 press(VK_F2);
               })});
    std::vector<std::string> cursors;
    for (const std::string& line : log_lines("display.cursor")) {
      cursors.push_back(json_field(line, "cursor"));
    }
    EXPECT_EQ(std::vector<std::string>(cursors.begin() + static_cast<long>(cursor_changes),
                                       cursors.end()),
              (std::vector<std::string>{"wait", "arrow"}));
    EXPECT_EQ(cursor_after, LoadCursorW(nullptr, IDC_ARROW));
    std::vector<std::string> lines = log_lines("msgbox");
    ASSERT_EQ(lines.size(), boxes + 1);
    EXPECT_EQ(json_field(lines.back(), "text"), row.text);
    EXPECT_EQ(json_field(lines.back(), "caption"), row.caption);
    EXPECT_EQ(json_number(lines.back(), "type"), row.type);
    EXPECT_NE(lines.back().find(row.owned ? "\"owner\":true" : "\"owner\":false"),
              std::string::npos)
        << lines.back();
    EXPECT_FALSE(list_behind);
    EXPECT_EQ(SleepList, nullptr);
    EXPECT_EQ(Settings.SleepTime, 30u);
    EXPECT_EQ(Settings.TimedSleep, row.timed ? FALSE : TRUE);
    EXPECT_EQ(stored_number(u"SleepTime"), 30);
    EXPECT_EQ(OperatingMode, ModeClock);
  }
}

// A start, also after a refused zero time: the dialog ends with the play command and the
// list, the time and its kind are stored; a timed sleep stops at the end of its last
// minute. The list is then sleep mode's, or released when the player did not start.
TEST_F(SleepDialogTest, AStartStoresTheTimeAndHandsTheListOn) {
  struct Row {
    bool refused_first;  // a zero time pressed before
    int hours, tens, minutes;
    bool timed;
    DWORD sleep_time;
  };
  const Row rows[] = {
      {false, 0, 4, 5, true, 45},
      {true, 1, 3, 0, false, 90},
      {true, 23, 5, 9, true, TimeSpinnerMaxMinutes},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sleep_time);
    if (OperatingMode == ModeSleep) StopSleepMode();
    Settings.SleepPathType = SleepPathFile;
    lstrcpynW(Settings.SleepPath, Bell, MAX_PATH);
    Settings.SleepTime = 5;
    Settings.TimedSleep = row.timed ? 0 : 1;
    SleepStopTime = {};
    size_t boxes = message_texts().size();
    std::vector<std::function<bool()>> script;
    if (row.refused_first) {
      script.push_back([] {
        set_spinner(sleep_dialog(), 0, 0, 0);
        press(VK_F1);
        return true;
      });
    }
    script.push_back(when_back([&] {
      set_spinner(sleep_dialog(), row.hours, row.tens, row.minutes);
      CheckRadioButton(sleep_dialog(), SleepAtEndRadioId, SleepAfterTimeRadioId,
                       row.timed ? SleepAfterTimeRadioId : SleepAtEndRadioId);
      press(VK_F1);
    }));
    run_sleep(std::move(script));
    EXPECT_EQ(sleep_dialog(), nullptr);
    EXPECT_EQ(message_texts().size() - boxes, row.refused_first ? 1u : 0u);
    EXPECT_EQ(Settings.SleepTime, row.sleep_time);
    EXPECT_EQ(Settings.TimedSleep, row.timed ? TRUE : FALSE);
    EXPECT_EQ(stored_number(u"SleepTime"), row.sleep_time);
    EXPECT_EQ(stored_number(u"TimedSleep"), row.timed ? 1 : 0);
    if (row.timed) {
      LONGLONG expected =
          LocalNowUnits() + (static_cast<LONGLONG>(row.sleep_time) * 60 + 59) * UnitsPerSecond;
      // The clock is pinned: the stop time is exact.
      EXPECT_EQ(FileTimeUnits(SleepStopTime), expected);
    } else {
      EXPECT_EQ(FileTimeUnits(SleepStopTime), 0);
    }
    // The player plays the list's one file in sleep mode, which holds the list.
    EXPECT_EQ(OperatingMode, ModeSleep);
    ASSERT_NE(SleepList, nullptr);
    EXPECT_EQ(std::u16string(SleepList->Path), Bell);
    EXPECT_EQ(opened_sounds().back(), to_utf8(Bell));
  }
}

// The dialog on its own: the play key's result with the list left in SleepList for the
// caller; IDOK (what Enter sends) and "Отмена" end with 1, start nothing and store no time.
TEST_F(SleepDialogTest, ResultsOfThePlayKeyOkAndCancel) {
  struct Row {
    WPARAM key;  // 0: the IDOK command
    INT_PTR result;
    bool list;
  };
  const Row rows[] = {
      {VK_F1, SleepPlayCommand, true},
      {0, IDOK, false},
      {VK_F2, IDOK, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    Settings.SleepPathType = SleepPathPlaylist;
    lstrcpynW(Settings.SleepPath, EveningList, MAX_PATH);
    Settings.SleepTime = 20;
    run_steps({[&] {
      if (sleep_dialog() == nullptr) return false;
      set_spinner(sleep_dialog(), 1, 0, 0);
      if (row.key != 0) {
        press(row.key);
      } else {
        command(IDOK, BN_CLICKED);
      }
      return true;
    }});
    INT_PTR result = RunDialogTemplate(DialogSleep, MainWindow, SleepDialog);
    EXPECT_EQ(result, row.result);
    ASSERT_EQ(SleepList != nullptr, row.list);
    if (row.list) {
      EXPECT_EQ(std::u16string(SleepList->Path), Bell);
      EXPECT_EQ(SleepList->Next, nullptr);
    }
    EXPECT_EQ(Settings.SleepTime, row.list ? 60u : 20u);
    PlayListFree(SleepList);
    SleepList = nullptr;
  }
}

// A file that is there but does not play: the player tells so, sleep mode is not entered
// and the list is released.
TEST_F(SleepDialogTest, APlayerThatDoesNotStartLeavesNoListAndNoSleepMode) {
  std::ofstream(host_path(u"\\My Documents\\Не звук.wav")) << "no sound";
  Settings.SleepPathType = SleepPathFile;
  lstrcpynW(Settings.SleepPath, u"\\My Documents\\Не звук.wav", MAX_PATH);
  run_sleep({[] {
    set_spinner(sleep_dialog(), 0, 1, 0);
    press(VK_F1);
    return true;
  }});
  EXPECT_EQ(sleep_dialog(), nullptr);
  EXPECT_EQ(message_texts(), std::vector<std::string>{"Невозможно проиграть!"});
  EXPECT_EQ(OperatingMode, ModeClock);
  EXPECT_EQ(SleepList, nullptr);
  EXPECT_EQ(SleepHead, nullptr);
  EXPECT_EQ(stored_number(u"SleepTime"), 10);
}

// "Выбрать" on a folder opens the browser's template of the screen class, told by the
// size of its tree (dialog units in the template).
TEST_F(SleepDialogTest, TheFolderBrowserOpensOnTheTemplateOfTheScreenClass) {
  struct Row {
    LONG screen_class;
    LONG tree_width, tree_height;
  };
  const Row rows[] = {{1, 105, 100}, {0, 87, 80}, {-1, 143, 70}};
  const LONG kept = ScreenClass;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.screen_class);
    ScreenClass = row.screen_class;
    RECT expected{0, 0, row.tree_width, row.tree_height};
    RECT tree{};
    run_sleep({choose_kind(SleepKindFolderEntry),
               [&] {
                 HWND browser = FindWindowW(u"Dialog", u"Выбрать папку");
                 if (browser == nullptr || !IsWindowVisible(browser)) return false;
                 MapDialogRect(browser, &expected);
                 GetWindowRect(GetDlgItem(browser, FolderTreeId), &tree);
                 press(VK_F2);
                 return true;
               },
               press_when_back(VK_F2)});
    EXPECT_EQ(tree.right - tree.left, expected.right);
    EXPECT_EQ(tree.bottom - tree.top, expected.bottom);
  }
  ScreenClass = kept;
}

}  // namespace
}  // namespace corv::testing
