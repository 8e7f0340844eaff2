// The countdown dialog through the main window's command: it always opens on 0:30 with the
// countdown's sound and stay-awake switch; "Старт" (the left soft key) hands the duration
// to the main window, which registers the end and enters countdown mode; zero minutes is
// refused with the dialog left open; Enter and cancel start nothing; "Тест" rings the
// countdown's sound over the dialog.
#include "app/dialogs/countdown_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/dialogs/spinner_dialog_fixture.h"
#include "app/dialogs/time_spinner.h"
#include "app/resources/command_ids.h"
#include "app/resources/countdown_dialog_ids.h"
#include "app/resources/time_spinner_ids.h"
#include "app/shell/program_state.h"
#include "base/unicode.h"
#include "core/settings_store.h"
#include "corv/controls.h"
#include "corv/text.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

// Start arguments under which the tests look up the countdown's registered end; pending_start
// answers an empty string for them when no end is registered.
constexpr char16_t CountdownArguments[] = u"/ID:254";

// Settings and OperatingMode are globals that outlive a test, so every test here starts from no
// countdown, no chosen sound and the plain clock. Only the fields in memory are reset, and nothing
// is saved.
class CountdownDialogTest : public SpinnerDialogTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so the values below replace whatever it leaves in these fields.
    SpinnerDialogTest::SetUp();
    Settings.Countdown = 0;
    Settings.CountdownTime = 0;
    Settings.CountdownKeepAwake = FALSE;
    Settings.CountdownSound[0] = 0;
    Settings.CountdownHandle = 0;
    OperatingMode = ModeClock;
  }
};

// Text of a control in the open dialog, as UTF-8 so that it compares with narrow literals. The
// buffer starts zeroed, so a dialog or control that is not there gives an empty string.
std::string text_of(int id) {
  WCHAR text[MAX_PATH] = {};
  GetDlgItemTextW(RingTest::open_dialog(), id, text, MAX_PATH);
  return to_utf8(text);
}

// The ringing dialog, found by its title; null before the ring opens and after it ends, which is
// how the steps below tell the two apart.
HWND countdown_ring() { return FindWindowW(u"Dialog", u"Сигнал"); }

TEST_F(CountdownDialogTest, OpensOnHalfAnHourWithTheSoundAndTheSwitch) {
  // last_time is the duration left from an earlier countdown. It varies over 0, 5, 90 and the
  // spinner's maximum to show that none of them moves the opening value from 0:30.
  struct Row {
    DWORD last_time;
    BOOL keep_awake;
    const char16_t* sound;
    const char* sound_shown;
    UINT checked;
  };
  const Row rows[] = {
      {0, FALSE, u"", "<по умолчанию>", BST_UNCHECKED},
      {5, TRUE, u"\\Storage Card\\Music\\Таймер.mp3", "Таймер.mp3", BST_CHECKED},
      {TimeSpinnerMaxMinutes, FALSE, u"\\My Documents\\bell.wav", "bell.wav", BST_UNCHECKED},
      {90, TRUE, u"beep.wav", "beep.wav", BST_CHECKED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.last_time);
    Settings.CountdownTime = row.last_time;
    Settings.CountdownKeepAwake = row.keep_awake;
    lstrcpynW(Settings.CountdownSound, row.sound, MAX_PATH);
    // Filled inside the step and checked after the dialog has ended. If the step never got to read
    // the dialog, shown stays empty and fails against "0:30".
    std::string shown;
    std::string sound;
    UINT checked = 0;
    run_command(CommandCountdown, {[&] {
                  // False means that the dialog is not up yet and the step has not done its work.
                  if (open_dialog() == nullptr) return false;
                  shown = spinner_shown();
                  sound = text_of(CountdownSoundLineId);
                  checked = IsDlgButtonChecked(open_dialog(), CountdownKeepAwakeCheckId);
                  // F2 is the cancel soft key; it ends the dialog, so that run_command can return.
                  press(VK_F2);
                  return true;
                }});
    EXPECT_EQ(shown, "0:30");
    EXPECT_EQ(sound, row.sound_shown);
    EXPECT_EQ(checked, row.checked);
    EXPECT_EQ(Settings.CountdownTime, row.last_time) << "cancel stores nothing";
  }
}

// A name too long for the line is shortened with "..." to fit it.
TEST_F(CountdownDialogTest, ALongSoundNameIsShortenedToTheLine) {
  lstrcpynW(Settings.CountdownSound,
            u"\\Storage Card\\Music\\Очень длинное имя файла для обратного отсчета.mp3", MAX_PATH);
  std::string sound;
  run_command(CommandCountdown, {[&] {
                if (open_dialog() == nullptr) return false;
                sound = text_of(CountdownSoundLineId);
                press(VK_F2);
                return true;
              }});
  // Guards the next line: with fewer than three bytes, size() - 3 would wrap round and substr
  // would throw.
  ASSERT_GT(sound.size(), 3u);
  EXPECT_EQ(sound.substr(sound.size() - 3), "...");
  // rfind with position 0 matches only at the very start, so this checks that the folder is
  // dropped and the file name is cut at its end.
  EXPECT_EQ(sound.rfind("Очень", 0), 0u);
}

// 23:59 and the switch ticked: the end is registered at now plus 1439 minutes, the
// settings are stored, and the face counts down.
TEST_F(CountdownDialogTest, StartHandsTheCountdownToTheMainWindow) {
  run_command(CommandCountdown, {[&] {
                if (open_dialog() == nullptr) return false;
                // From 0:30, hours down wraps to 23:30. Tens down gives 23:20 and three tens up
                // give 23:50. Minutes down then turns the 0 into 9 without borrowing from the
                // tens, which gives 23:59, or 23 * 60 + 59 = 1439 minutes.
                click(SpinnerHoursDownId);
                click(SpinnerTensDownId);
                click(SpinnerTensUpId);
                click(SpinnerTensUpId);
                click(SpinnerTensUpId);
                click(SpinnerMinutesDownId);
                EXPECT_EQ(spinner_shown(), "23:59");
                click(CountdownKeepAwakeCheckId);
                // F1 is the left soft key, which starts the countdown.
                press(VK_F1);
                return true;
              }});
  EXPECT_EQ(open_dialog(), nullptr);
  EXPECT_EQ(Settings.CountdownTime, TimeSpinnerMaxMinutes);
  EXPECT_EQ(Settings.CountdownKeepAwake, TRUE);
  EXPECT_EQ(Settings.Countdown, TRUE);
  EXPECT_EQ(OperatingMode, ModeCountdown);
  // The clock is pinned at 07:00:42 on 22 December.
  EXPECT_EQ(pending_start(CountdownArguments), "2026-12-23T06:59:42.000");
  // SetUp cleared the handle, so a nonzero value was put there by this start.
  EXPECT_NE(Settings.CountdownHandle, 0u);
  // The duration and the switch are spoiled in memory first, so that the values seen after
  // LoadSettings can only come from the store.
  Settings.CountdownTime = 0;
  Settings.CountdownKeepAwake = FALSE;
  LoadSettings();
  EXPECT_EQ(Settings.CountdownTime, TimeSpinnerMaxMinutes);
  EXPECT_EQ(Settings.CountdownKeepAwake, TRUE);
  EXPECT_EQ(Settings.Countdown, TRUE);
}

// Zero minutes cannot be counted down: the user is told and can correct the fields.
TEST_F(CountdownDialogTest, ZeroIsRefusedAndTheDialogStaysOpen) {
  // Starts false, so the test also fails if the second step never runs.
  bool open_after_start = false;
  run_command(CommandCountdown, {[&] {
                                   if (open_dialog() == nullptr) return false;
                                   // Three tens down take 0:30 through 0:20 and 0:10 to 0:00.
                                   for (int times = 0; times < 3; ++times) {
                                     click(SpinnerTensDownId);
                                   }
                                   EXPECT_EQ(spinner_shown(), "0:00");
                                   press(VK_F1);
                                   return true;
                                 },
                                 [&] {
                                   // Records whether the dialog outlived the refusal instead of
                                   // waiting for it, then cancels it so that run_command can
                                   // return.
                                   open_after_start = open_dialog() != nullptr;
                                   if (open_after_start) press(VK_F2);
                                   return true;
                                 }});
  EXPECT_TRUE(open_after_start);
  // Exactly one message, and a fatal check, because front() on an empty list is undefined.
  ASSERT_EQ(message_texts().size(), 1u);
  EXPECT_EQ(message_texts().front(), "Время должно быть больше чем ноль");
  EXPECT_EQ(json_field(log_lines("msgbox").front(), "caption"), "Error");
  // A refused start must leave no trace: the flag, the mode and the registration are as SetUp left
  // them.
  EXPECT_EQ(Settings.Countdown, FALSE);
  EXPECT_EQ(OperatingMode, ModeClock);
  EXPECT_EQ(pending_start(CountdownArguments), "");
}

// Enter sends command 1, which closes the dialog like cancel: nothing starts.
TEST_F(CountdownDialogTest, EnterAndCancelStartNothing) {
  // Each row is one way to end the dialog without starting; all must leave the same state.
  struct Row {
    const char* what;
    std::function<void()> act;
  };
  const Row rows[] = {
      {"command 1 (Enter)", [] { command(IDOK); }},
      {"cancel soft key", [] { press(VK_F2); }},
      {"command 2", [] { command(IDCANCEL); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    bool still_open = false;
    run_command(CommandCountdown, {[&] {
                                     if (open_dialog() == nullptr) return false;
                                     // Moves both controls off their opening values, to 1:30 and
                                     // ticked. An ending that took them would store 90 and TRUE
                                     // where 0 and FALSE are expected below.
                                     click(SpinnerHoursUpId);
                                     click(CountdownKeepAwakeCheckId);
                                     row.act();
                                     return true;
                                   },
                                   // A dialog left open is closed, so that the test goes on.
                                   [&] {
                                     still_open = open_dialog() != nullptr;
                                     if (still_open) command(IDCANCEL);
                                     return true;
                                   }});
    EXPECT_FALSE(still_open);
    EXPECT_EQ(Settings.CountdownTime, 0u);
    EXPECT_EQ(Settings.CountdownKeepAwake, FALSE);
    EXPECT_EQ(Settings.Countdown, FALSE);
    EXPECT_EQ(OperatingMode, ModeClock);
    EXPECT_EQ(pending_start(CountdownArguments), "");
  }
}

// "Тест" rings the countdown's own sound, else the built-in buzzer, until stopped; the
// countdown dialog is still open afterwards.
TEST_F(CountdownDialogTest, TestRingsTheCountdownSound) {
  // An empty sound must fall back to the buzzer. The second row picks the bell, a different file,
  // so that the fallback cannot pass for the chosen sound.
  struct Row {
    std::u16string sound;
    std::u16string opened;
  };
  const Row rows[] = {
      {u"", built_in(u"CBuzzer.wav")},
      {built_in(u"CBell.wav"), built_in(u"CBell.wav")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(to_utf8(row.opened));
    lstrcpynW(Settings.CountdownSound, row.sound.c_str(), MAX_PATH);
    // The list of opened sounds keeps growing from row to row, so its length here is the index of
    // the first sound this row opens.
    size_t opened_before = opened_sounds().size();
    bool open_after_test = false;
    run_command(CommandCountdown,
                {[&] {
                   if (open_dialog() == nullptr) return false;
                   // Posted: the ring runs its own loop, in which the next step runs.
                   PostMessageW(open_dialog(), WM_COMMAND,
                                MAKEWPARAM(CountdownTestButtonId, BN_CLICKED), 0);
                   return true;
                 },
                 [&] {
                   // Waits for both the window and the opened sound; stopping the ring on the
                   // window alone could end it before its sound is logged.
                   if (countdown_ring() == nullptr || opened_sounds().size() == opened_before)
                     return false;
                   PostMessageW(countdown_ring(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
                   return true;
                 },
                 [&] {
                   // The ring must be gone before F2 is pressed, as that key is meant for the
                   // countdown dialog underneath.
                   if (countdown_ring() != nullptr) return false;
                   open_after_test = FindWindowW(u"Dialog", u"Обратный отсчет") != nullptr;
                   press(VK_F2);
                   return true;
                 }});
    EXPECT_TRUE(open_after_test);
    std::vector<std::string> opened = opened_sounds();
    // Guards the index below. More than one new entry is allowed, and only the first is compared.
    ASSERT_GT(opened.size(), opened_before);
    EXPECT_EQ(opened[opened_before], to_utf8(row.opened));
    EXPECT_EQ(Settings.Countdown, FALSE);
  }
}

// A sound chosen with "Обзор" is the countdown's at once, shows by name, rings in the
// test, and stays chosen when the dialog is then cancelled.
TEST_F(CountdownDialogTest, AChosenSoundShowsRingsInTheTestAndOutlivesCancel) {
  std::filesystem::path documents = host_path(u"\\My Documents");
  std::filesystem::create_directories(documents);
  // The chooser needs a real file to offer. copy_file throws if the target already exists, so the
  // folder must not hold this name beforehand.
  std::filesystem::copy_file(host_path(built_in(u"CBell.wav")), documents / "Звонок.wav");
  const std::u16string chosen = u"\\My Documents\\Звонок.wav";
  std::string shown;
  size_t opened_before = opened_sounds().size();
  auto chooser = [] { return FindWindowW(u"Dialog", u"Выбрать звук"); };
  run_command(CommandCountdown,
              {[&] {
                 if (open_dialog() == nullptr) return false;
                 // Posted for the same reason as the test button: the chooser runs its own loop,
                 // in which the next step runs.
                 PostMessageW(open_dialog(), WM_COMMAND,
                              MAKEWPARAM(CountdownBrowseButtonId, BN_CLICKED), 0);
                 return true;
               },
               [&] {
                 if (chooser() == nullptr) return false;
                 // Accepts without moving the selection, so the test relies on the copied file
                 // being the entry selected when the chooser opens.
                 press(VK_F1);
                 return true;
               },
               [&] {
                 if (chooser() != nullptr) return false;
                 // Read as soon as the chooser has closed and before anything else is pressed,
                 // which shows that the line is updated by the choice itself.
                 shown = text_of(CountdownSoundLineId);
                 PostMessageW(open_dialog(), WM_COMMAND,
                              MAKEWPARAM(CountdownTestButtonId, BN_CLICKED), 0);
                 return true;
               },
               [&] {
                 if (countdown_ring() == nullptr || opened_sounds().size() == opened_before)
                   return false;
                 PostMessageW(countdown_ring(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
                 return true;
               },
               [&] {
                 if (countdown_ring() != nullptr) return false;
                 // Cancels the countdown dialog; the checks below show that the sound chosen
                 // earlier is not rolled back with it.
                 press(VK_F2);
                 return true;
               }});
  EXPECT_EQ(shown, "Звонок.wav");
  // The setting holds the full device path, while the line shows only the file name.
  EXPECT_EQ(std::u16string(Settings.CountdownSound), chosen);
  std::vector<std::string> opened = opened_sounds();
  ASSERT_GT(opened.size(), opened_before);
  EXPECT_EQ(opened[opened_before], to_utf8(chosen));
  EXPECT_EQ(Settings.Countdown, FALSE);
}

}  // namespace
}  // namespace corv::testing
