// The alarm settings dialog over the main window: what it shows of each alarm, what it
// takes back, stepping between the ten, the volume preview, the test ring, OK and cancel.
// Driven by messages and keys from steps that run inside its modal loop.
#include "app/dialogs/alarm_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/sound_chooser.h"
#include "app/resources/alarm_dialog_ids.h"
#include "app/resources/alarm_dialog_template.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/program_resources.h"
#include "app/shell/program_state.h"
#include "app/shell/ring_fixture.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "base/unicode.h"
#include "core/alarm_store.h"
#include "core/schedule.h"
#include "corv/controls.h"
#include "corv/resources.h"
#include "corv/shell_ui.h"
#include "corv/text.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

constexpr DWORD UserVolume = 0x44443333u;

class AlarmDialogTest : public RingTest {
 protected:
  void SetUp() override {
    RingTest::SetUp();
    std::filesystem::copy_file(
        std::filesystem::path(CORV_BUILD_DIR) / "app/resources/sounds/volume.wav",
        host_path(RingInstallDir) / "sounds/volume.wav");
    device_.set_property("volume", "0x44443333");
    ResetAlarms();
    SaveAlarms();
  }

  // Opens the dialog as the main window's command does, running the steps inside it.
  INT_PTR run_dialog(std::vector<std::function<bool()>> script) {
    run_steps(std::move(script));
    return RunDialogTemplate(DialogAlarmSettings, MainWindow, AlarmDialog);
  }
};

// The alarm settings dialog (the ringing dialog may be open over it).
HWND settings() { return FindWindowW(u"Dialog", u"Настроить Сигнал"); }

HWND item(int id) { return GetDlgItem(settings(), id); }

LRESULT send(int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendMessageW(item(id), message, wparam, lparam);
}

std::u16string text_of(int id) {
  WCHAR text[256] = {};
  GetWindowTextW(item(id), text, 256);
  return text;
}

// Selects an entry of a one-line list as the user does: the list, then its notification.
void choose(int id, int index) {
  send(id, LB_SETCURSEL, static_cast<WPARAM>(index));
  SendMessageW(settings(), WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(item(id)));
}

bool command(int id) {
  if (settings() == nullptr) return false;
  SendMessageW(settings(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  return true;
}

DWORD days_shown() {
  DWORD days = 0;
  for (int day = 0; day < 7; ++day) {
    if (send(AlarmDayListId, LB_GETSEL, static_cast<WPARAM>(day)) > 0) days |= 1u << day;
  }
  return days;
}

void show_days(DWORD days) {
  for (int day = 0; day < 7; ++day) {
    send(AlarmDayListId, LB_SETSEL, (days & (1u << day)) != 0 ? TRUE : FALSE, day);
  }
}

SYSTEMTIME time_shown() {
  SYSTEMTIME time{};
  send(AlarmTimePickerId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
  return time;
}

void set_alarm(int index, BOOL on, DWORD hour, DWORD minute, DWORD days, const char16_t* sound,
               BOOL system_volume, LONG volume, const char16_t* name) {
  Alarm& alarm = AlarmTable[index];
  alarm.AlarmOn = on;
  alarm.AThour = hour;
  alarm.ATmin = minute;
  alarm.Days = days;
  lstrcpynW(alarm.AlarmSound, sound, AlarmSoundCapacity);
  alarm.UseSystemVol = system_volume;
  alarm.Volume = volume;
  lstrcpynW(alarm.AlarmName, name, AlarmNameCapacity);
}

// Each alarm's fields reach its controls; a sound shows "<default>" for the built-in one,
// else the text after the last backslash. Stepping with the alarm list shows each in turn.
TEST_F(AlarmDialogTest, ShowsEachAlarmInTheControls) {
  struct Row {
    BOOL on;
    DWORD hour, minute, days;
    const char16_t* sound;
    BOOL system_volume;
    LONG volume;
    const char16_t* name;
    const char16_t* sound_shown;
  };
  const Row rows[] = {
      {TRUE, 6, 30, 0x22, u"buzz.wav", FALSE, 5, u"Подъём", u"<default>"},
      {FALSE, 23, 59, EveryDay, u"\\Storage Card\\Music\\Утро.mp3", TRUE, 10, u"", u"Утро.mp3"},
      {TRUE, 0, 0, 0x01, u"Утро.mp3", FALSE, 1, u"Воскресенье", u"Утро.mp3"},
      {TRUE, 12, 5, 0x40, u"\\My Documents\\a\\b c.wav", FALSE, 8, u"x", u"b c.wav"},
      {FALSE, 7, 0, EveryDay, u"\\CBell.wav", FALSE, 8, u"y", u"\\CBell.wav"},
  };
  for (int index = 0; index < static_cast<int>(std::size(rows)); ++index) {
    const Row& row = rows[index];
    set_alarm(index, row.on, row.hour, row.minute, row.days, row.sound, row.system_volume,
              row.volume, row.name);
  }
  std::vector<std::function<bool()>> script;
  for (int index = 0; index < static_cast<int>(std::size(rows)); ++index) {
    script.push_back([&, index] {
      const Row& row = rows[index];
      SCOPED_TRACE("alarm " + std::to_string(index + 1));
      if (index > 0) choose(AlarmNumberListId, index);
      EXPECT_EQ(send(AlarmNumberListId, LB_GETCURSEL), index);
      EXPECT_EQ(IsDlgButtonChecked(settings(), AlarmOnCheckId), row.on ? BST_CHECKED : 0u);
      EXPECT_EQ(text_of(AlarmNameEditId), row.name);
      SYSTEMTIME time = time_shown();
      EXPECT_EQ(time.wHour, row.hour);
      EXPECT_EQ(time.wMinute, row.minute);
      EXPECT_EQ(time.wDay, 22) << "today's date";
      EXPECT_EQ(days_shown(), row.days);
      EXPECT_EQ(text_of(AlarmSoundLineId), row.sound_shown);
      EXPECT_EQ(IsDlgButtonChecked(settings(), AlarmSystemVolumeCheckId),
                row.system_volume ? BST_CHECKED : 0u);
      EXPECT_EQ(send(AlarmVolumeListId, LB_GETCURSEL), row.volume - 1);
      return true;
    });
  }
  script.push_back([] { return command(IDCANCEL); });
  EXPECT_EQ(run_dialog(script), IDCANCEL);
}

// The lists hold their entries, and every opening starts on alarm 1 whichever alarm was on
// show when the dialog was last closed.
TEST_F(AlarmDialogTest, EveryOpeningStartsOnAlarmOneWithItsLists) {
  set_alarm(0, FALSE, 7, 0, EveryDay, u"buzz.wav", FALSE, 8, u"Первый");
  set_alarm(4, FALSE, 7, 0, EveryDay, u"buzz.wav", FALSE, 8, u"Пятый");
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening + 1));
    std::u16string first_name;
    std::u16string day_names;
    run_dialog({[&] {
                  first_name = text_of(AlarmNameEditId);
                  EXPECT_EQ(send(AlarmNumberListId, LB_GETCOUNT), 10);
                  EXPECT_EQ(send(AlarmVolumeListId, LB_GETCOUNT), 10);
                  for (int day = 0; day < 7; ++day) {
                    WCHAR name[32] = {};
                    send(AlarmDayListId, LB_GETTEXT, static_cast<WPARAM>(day),
                         reinterpret_cast<LPARAM>(name));
                    day_names += std::u16string(name) + u",";
                  }
                  choose(AlarmNumberListId, 4);
                  EXPECT_EQ(text_of(AlarmNameEditId), u"Пятый");
                  return true;
                },
                [] { return command(IDCANCEL); }});
    EXPECT_EQ(first_name, u"Первый");
    EXPECT_EQ(day_names, u"Воскр.,Понед.,Вторник,Среда,Четверг,Пятница,Суббота,");
  }
}

// What the user set reaches the record when another alarm is chosen: the on switch, the
// name (at most 79 characters), the hour and minute without seconds, the days, the system
// volume switch and the volume step.
TEST_F(AlarmDialogTest, ChoosingAnotherAlarmTakesTheControlsIntoTheOneLeft) {
  struct Row {
    std::u16string name;
    size_t kept;
    DWORD days;
    int volume_entry;  // -1: none selected, which is taken as step 2
    LONG volume;
  };
  const Row rows[] = {
      {u"", 0, 0x2A, 0, 1},
      {u"Подъём", 6, 0x41, 9, 10},
      {std::u16string(79, u'я'), 79, EveryDay, 4, 5},
      {std::u16string(80, u'я'), 79, 0x01, -1, 2},
      {std::u16string(200, u'z'), 79, 0x7E, 7, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.name.size()) + " characters");
    ResetAlarms();
    run_dialog({[&] {
                  CheckDlgButton(settings(), AlarmOnCheckId, BST_CHECKED);
                  SetWindowTextW(item(AlarmNameEditId), row.name.c_str());
                  SYSTEMTIME time = time_shown();
                  time.wHour = 21;
                  time.wMinute = 45;
                  time.wSecond = 33;
                  send(AlarmTimePickerId, DTM_SETSYSTEMTIME, GDT_VALID,
                       reinterpret_cast<LPARAM>(&time));
                  show_days(row.days);
                  CheckDlgButton(settings(), AlarmSystemVolumeCheckId, BST_CHECKED);
                  send(AlarmVolumeListId, LB_SETCURSEL, static_cast<WPARAM>(row.volume_entry));
                  choose(AlarmNumberListId, 1);
                  return true;
                },
                [] { return command(IDOK); }});
    const Alarm& taken = AlarmTable[0];
    EXPECT_EQ(taken.AlarmOn, TRUE);
    EXPECT_EQ(std::u16string(taken.AlarmName), row.name.substr(0, row.kept));
    EXPECT_EQ(taken.AThour, 21u);
    EXPECT_EQ(taken.ATmin, 45u);
    EXPECT_EQ(taken.Days, row.days);
    EXPECT_EQ(taken.UseSystemVol, TRUE);
    EXPECT_EQ(taken.Volume, row.volume);
  }
}

// The alarm list's spinner steps through the ten with Left and Right and wraps past
// either end, showing each alarm it reaches.
TEST_F(AlarmDialogTest, SpinnerKeysStepBetweenTheTenAlarmsAndWrap) {
  for (int index = 0; index < AlarmCount; ++index) {
    std::u16string name = u"Сигнал " + to_utf16(std::to_string(index + 1));
    lstrcpynW(AlarmTable[index].AlarmName, name.c_str(), AlarmNameCapacity);
  }
  struct Row {
    WPARAM key;
    int shown;  // index of the alarm on show afterwards
  };
  const Row rows[] = {{VK_LEFT, 9}, {VK_RIGHT, 0}, {VK_RIGHT, 1}, {VK_LEFT, 0}, {VK_LEFT, 9}};
  std::vector<std::function<bool()>> script = {[] {
    SetFocus(item(AlarmNumberListId));
    return true;
  }};
  for (const Row& row : rows) {
    script.push_back([&row] {
      press(row.key);
      return true;
    });
    script.push_back([&row] {
      SCOPED_TRACE("to alarm " + std::to_string(row.shown + 1));
      EXPECT_EQ(send(AlarmNumberListId, LB_GETCURSEL), row.shown);
      EXPECT_EQ(text_of(AlarmNameEditId), u"Сигнал " + to_utf16(std::to_string(row.shown + 1)));
      return true;
    });
  }
  script.push_back([] { return command(IDCANCEL); });
  EXPECT_EQ(run_dialog(script), IDCANCEL);
}

// An alarm left with no day rings every day, and the warning names it by its number.
TEST_F(AlarmDialogTest, AlarmLeftWithNoDayGetsEveryDayAndAWarning) {
  set_alarm(2, TRUE, 6, 30, 0x02, u"buzz.wav", FALSE, 5, u"Третий");
  DWORD days_on_return = 0;
  run_dialog({[] {
                choose(AlarmNumberListId, 2);
                show_days(0);
                choose(AlarmNumberListId, 3);
                return true;
              },
              [&] {
                choose(AlarmNumberListId, 2);
                days_on_return = days_shown();
                return command(IDOK);
              }});
  EXPECT_EQ(AlarmTable[2].Days, EveryDay);
  EXPECT_EQ(days_on_return, EveryDay);
  std::vector<std::string> boxes = log_lines("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(json_field(boxes[0], "text"),
            "Не было выбрано ни одного дня 3. Все дни будут выбраны автоматически");
  EXPECT_EQ(json_field(boxes[0], "caption"), "Не выбранны дни");
  EXPECT_EQ(json_number(boxes[0], "type"), MB_ICONWARNING);
}

// Each volume entry previews at the volume the alarm rings with, playing the preview
// sound; after OK or cancel the device volume is what it was before the dialog opened.
TEST_F(AlarmDialogTest, VolumePreviewPlaysAtTheStepAndTheVolumeComesBack) {
  struct Row {
    int entry;
    DWORD word;
  };
  const Row rows[] = {{0, 0x1999}, {4, 0x7FFF}, {9, 0xFFFF}};
  for (int end : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(end == IDOK ? "OK" : "cancel");
    size_t previews = log_lines("sound.playsound").size();
    std::vector<DWORD> heard;
    run_dialog({[&] {
      for (const Row& row : rows) {
        choose(AlarmVolumeListId, row.entry);
        heard.push_back(GetWaveVolume());
      }
      return command(end);
    }});
    ASSERT_EQ(heard.size(), std::size(rows));
    for (size_t index = 0; index < std::size(rows); ++index) {
      EXPECT_EQ(heard[index], rows[index].word) << "entry " << rows[index].entry + 1;
      EXPECT_EQ(heard[index], AlarmVolumeWord(rows[index].entry + 1));
    }
    EXPECT_EQ(GetWaveVolume(), UserVolume);
    std::vector<std::string> played = log_lines("sound.playsound");
    ASSERT_EQ(played.size(), previews + std::size(rows));
    EXPECT_EQ(json_field(played.back(), "path"), "\\Program Files\\Corvane\\sounds\\volume.wav");
    EXPECT_NE(played.back().find("\"ok\":true"), std::string::npos) << played.back();
  }
}

// OK writes all ten alarms and arms them again: an alarm switched on is registered, one
// switched off loses its notification. The label font is gone afterwards.
TEST_F(AlarmDialogTest, OkSavesAllAlarmsAndArmsThemAgain) {
  set_alarm(4, TRUE, 8, 15, EveryDay, u"buzz.wav", FALSE, 8, u"Пятый");
  SaveAlarms();
  ArmAlarm(4, MainWindow);
  ASSERT_EQ(pending_start(u"/ID:4"), "2026-12-22T08:15:00.000");
  HFONT label_font = nullptr;
  INT_PTR result = run_dialog({[&] {
    label_font = reinterpret_cast<HFONT>(send(AlarmLabelId, WM_GETFONT));
    choose(AlarmNumberListId, 1);
    CheckDlgButton(settings(), AlarmOnCheckId, BST_CHECKED);
    SetWindowTextW(item(AlarmNameEditId), u"Второй");
    SYSTEMTIME time = time_shown();
    time.wHour = 7;
    time.wMinute = 30;
    send(AlarmTimePickerId, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    choose(AlarmNumberListId, 4);
    CheckDlgButton(settings(), AlarmOnCheckId, BST_UNCHECKED);
    return command(IDOK);
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(pending_start(u"/ID:1"), "2026-12-22T07:30:00.000");
  EXPECT_EQ(pending_start(u"/ID:4"), "");
  LoadAlarms();
  EXPECT_EQ(AlarmTable[1].AlarmOn, TRUE);
  EXPECT_EQ(std::u16string(AlarmTable[1].AlarmName), u"Второй");
  EXPECT_EQ(AlarmTable[4].AlarmOn, FALSE);
  ASSERT_NE(label_font, nullptr);
  LOGFONTW description{};
  EXPECT_EQ(GetObjectW(label_font, sizeof description, &description), 0) << "font deleted";
}

// Cancel writes nothing and registers nothing, and what reached the records in memory (an
// alarm left for another) is put back, so that no later save writes it after all.
TEST_F(AlarmDialogTest, CancelKeepsNothingInTheRegistryOrInMemory) {
  set_alarm(0, FALSE, 7, 0, EveryDay, u"buzz.wav", FALSE, 8, u"Первый");
  SaveAlarms();
  AlarmTable[0].AlarmHandle = 0;
  size_t registrations = log_lines("notify.set").size();
  HFONT label_font = nullptr;
  INT_PTR result = run_dialog({[&] {
    label_font = reinterpret_cast<HFONT>(send(AlarmDaysLabelId, WM_GETFONT));
    CheckDlgButton(settings(), AlarmOnCheckId, BST_CHECKED);
    SetWindowTextW(item(AlarmNameEditId), u"Изменён");
    show_days(0x01);
    choose(AlarmVolumeListId, 2);
    choose(AlarmNumberListId, 1);
    EXPECT_EQ(AlarmTable[0].AlarmOn, TRUE) << "taken on leaving";
    return command(IDCANCEL);
  }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(AlarmTable[0].AlarmOn, FALSE);
  EXPECT_EQ(std::u16string(AlarmTable[0].AlarmName), u"Первый");
  EXPECT_EQ(AlarmTable[0].Days, EveryDay);
  EXPECT_EQ(AlarmTable[0].Volume, 8);
  EXPECT_EQ(log_lines("notify.set").size(), registrations);
  LoadAlarms();
  EXPECT_EQ(AlarmTable[0].AlarmOn, FALSE);
  EXPECT_EQ(std::u16string(AlarmTable[0].AlarmName), u"Первый");
  EXPECT_EQ(GetWaveVolume(), UserVolume);
  LOGFONTW description{};
  EXPECT_EQ(GetObjectW(label_font, sizeof description, &description), 0) << "font deleted";
}

// "Обзор" opens the chooser on sound files: a file chosen there is the alarm's sound at
// once, shown by its file name; leaving the chooser changes nothing.
TEST_F(AlarmDialogTest, BrowseTakesTheChosenSoundIntoTheAlarmAtOnce) {
  std::filesystem::path documents = host_path(u"\\My Documents");
  std::filesystem::create_directories(documents);
  std::filesystem::copy_file(host_path(RingInstallDir) / "sounds/CBell.wav",
                             documents / "Колокол.wav");
  std::filesystem::copy_file(host_path(RingInstallDir) / "sounds/CBell.wav",
                             documents / "Утренний звон.wav");
  struct Row {
    WPARAM chooser_key;  // F1 chooses the selected file, F2 leaves
    int presses_down;    // the first file is selected when the chooser opens
    const char16_t* sound;
    const char16_t* shown;
  };
  const Row rows[] = {
      {VK_F1, 1, u"\\My Documents\\Утренний звон.wav", u"Утренний звон.wav"},
      {VK_F2, 1, u"buzz.wav", u"<default>"},
      {VK_F1, 0, u"\\My Documents\\Колокол.wav", u"Колокол.wav"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(to_utf8(row.sound));
    ResetAlarms();
    ChooserWantsPlayLists = 1;
    std::u16string shown;
    std::vector<std::function<bool()>> script = {
        [] {
          choose(AlarmNumberListId, 3);
          // Posted: the chooser's modal loop runs the next steps.
          PostMessageW(settings(), WM_COMMAND, MAKEWPARAM(AlarmBrowseButtonId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(item(AlarmBrowseButtonId)));
          return true;
        },
        [] { return GetActiveWindow() != settings() && open_dialog() != nullptr; }};
    for (int press_down = 0; press_down < row.presses_down; ++press_down) {
      script.push_back([] {
        press(VK_DOWN);
        return true;
      });
    }
    script.push_back([&] {
      press(row.chooser_key);
      return true;
    });
    script.push_back([&] {
      if (GetActiveWindow() != settings()) return false;
      shown = text_of(AlarmSoundLineId);
      return command(IDOK);
    });
    EXPECT_EQ(run_dialog(script), IDOK);
    EXPECT_EQ(ChooserWantsPlayLists, 0);
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(std::u16string(AlarmTable[3].AlarmSound), row.sound);
  }
}

// "Тест" rings the alarm on show with what the controls hold now, as a test: its snooze
// registers nothing, and the settings dialog is still open afterwards.
TEST_F(AlarmDialogTest, TestRingRingsTheAlarmOnShowAndItsSnoozeRegistersNothing) {
  set_alarm(2, TRUE, 6, 30, EveryDay, u"buzz.wav", FALSE, 5, u"Старое имя");
  size_t registrations = log_lines("notify.set").size();
  std::u16string ring_caption;
  BYTE test_flag = 0;
  LONG ringing = -1;
  BYTE test_flag_after = 1;
  run_dialog({[] {
                choose(AlarmNumberListId, 2);
                SetWindowTextW(item(AlarmNameEditId), u"Проба");
                // Posted: the ring dialog's modal loop runs the next steps.
                PostMessageW(settings(), WM_COMMAND, MAKEWPARAM(AlarmTestButtonId, BN_CLICKED),
                             reinterpret_cast<LPARAM>(item(AlarmTestButtonId)));
                return true;
              },
              [&] {
                HWND ring = FindWindowW(u"Dialog", u"Проба");
                if (ring == nullptr) return false;
                ring_caption = u"Проба";
                test_flag = RingIsTest;
                ringing = RingingAlarmIndex;
                PostMessageW(ring, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
                return true;
              },
              [&] {
                if (FindWindowW(u"Dialog", u"Проба") != nullptr) return false;
                test_flag_after = RingIsTest;
                return command(IDCANCEL);
              }});
  EXPECT_EQ(ring_caption, u"Проба");
  EXPECT_EQ(test_flag, 1);
  EXPECT_EQ(ringing, 2);
  EXPECT_EQ(test_flag_after, 0);
  EXPECT_EQ(log_lines("notify.set").size(), registrations);
  EXPECT_EQ(pending_start(u"/ID:2"), "");
  EXPECT_EQ(GetWaveVolume(), UserVolume);
}

// Without its soft keys the dialog ends at once with -1, having changed nothing: no volume
// set, no message, no record touched.
TEST_F(AlarmDialogTest, WithoutItsSoftKeysTheDialogEndsAtOnceChangingNothing) {
  // The program's resources without their menu bars.
  const ResourceTable no_bars = {nullptr,
                                 0,
                                 nullptr,
                                 0,
                                 nullptr,
                                 0,
                                 nullptr,
                                 0,
                                 AlarmDialogTemplates,
                                 AlarmDialogTemplateCount};
  RegisterResources(&no_bars);
  set_alarm(0, TRUE, 6, 30, 0x02, u"buzz.wav", FALSE, 5, u"Первый");
  INT_PTR result = RunDialogTemplate(DialogAlarmSettings, MainWindow, AlarmDialog);
  RegisterProgramResources();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(AlarmTable[0].Days, 0x02u);
  EXPECT_EQ(std::u16string(AlarmTable[0].AlarmName), u"Первый");
  EXPECT_TRUE(log_lines("volume.set").empty());
  EXPECT_TRUE(log_lines("msgbox").empty());
}

// Back in the name edit erases a character; it neither cancels nor ends the dialog.
TEST_F(AlarmDialogTest, BackErasesInTheNameEdit) {
  set_alarm(0, FALSE, 7, 0, EveryDay, u"buzz.wav", FALSE, 8, u"Подъём");
  std::u16string after_back;
  run_dialog({[] {
                SetFocus(item(AlarmNameEditId));
                press(VK_ESCAPE);
                return true;
              },
              [&] {
                after_back = text_of(AlarmNameEditId);
                return command(IDCANCEL);
              }});
  EXPECT_EQ(after_back, u"Подъё");
}

// Without the built-in sounds the user is told to install the package again, and the
// dialog works as usual.
TEST_F(AlarmDialogTest, MissingBuiltInSoundsAreReportedAndTheDialogStillWorks) {
  std::filesystem::remove_all(host_path(RingInstallDir) / "sounds");
  INT_PTR result = run_dialog({[] {
    choose(AlarmNumberListId, 3);
    CheckDlgButton(settings(), AlarmOnCheckId, BST_CHECKED);
    return command(IDOK);
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(AlarmTable[3].AlarmOn, TRUE);
  std::vector<std::string> boxes = log_lines("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(json_field(boxes[0], "text"),
            "Не возможно найти звуки.Необходимо переустановить этот пакет.");
  EXPECT_EQ(json_field(boxes[0], "caption"), "Error");
  EXPECT_EQ(json_number(boxes[0], "type"), MB_ICONERROR);
}

}  // namespace
}  // namespace corv::testing
