// The command table. Dialogs open modally over the main window; around most of them the
// menu bar is drawn again, before the dialog opens and after it closes.
#include "app/shell/main_commands.h"

#include "app/dialogs/about_dialog.h"
#include "app/dialogs/chime_dialog.h"
#include "app/dialogs/countdown_dialog.h"
#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/general_settings_dialog.h"
#include "app/dialogs/sleep_dialog.h"
#include "app/dialogs/snooze_dialog.h"
#include "app/resources/command_ids.h"
#include "app/resources/countdown_dialog_ids.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/sleep_dialog_ids.h"
#include "app/shell/clock_face.h"
#include "app/shell/clock_layout.h"
#include "app/shell/main_window.h"
#include "app/shell/menu_items.h"
#include "app/shell/mode_controls.h"
#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/shell/run_alarm_dialog.h"
#include "app/sound/sleep_player.h"
#include "app/sound/sleep_state.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "core/time_math.h"
#include "corv/files.h"
#include "corv/process.h"
#include "corv/text.h"

namespace {

constexpr WCHAR ManagerClassAndTitle[] = u"Corvmgr";

// The band of the strip and the digits that the general settings may change.
constexpr LONG NarrowBandRight = 220;
constexpr LONG WideBandLeft = 5;
constexpr LONG WideBandRightMargin = 10;
constexpr LONG WideBandBelowText = 51;

bool FileExists(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// The dialog's result, with the menu bar drawn again around it.
INT_PTR RunDialogRedrawn(WORD template_id, DLGPROC procedure) {
  DrawMenuBar(MainWindow);
  INT_PTR result = RunDialogTemplate(template_id, MainWindow, procedure);
  DrawMenuBar(MainWindow);
  return result;
}

void InvalidateStripAndDigits() {
  RECT band{};
  band.top = ClockLayout.ClockTop - StripAboveClock;
  if (ScreenClass == 1) {
    band.left = ClockLayout.AreaLeft;
    band.right = NarrowBandRight;
    band.bottom = ClockLayout.TextBase;
  } else {
    band.left = WideBandLeft;
    band.right = ClockLayout.ClientWidth - WideBandRightMargin;
    band.bottom = ClockLayout.TextBase + WideBandBelowText;
  }
  InvalidateRect(MainWindow, &band, TRUE);
}

// ---- The commands, in the order of their ids ----

void Exit(HWND window) {
  if (!ShuttingDown) RunClosePath(window);
  PostQuitMessage(0);
}

void GeneralSettings(HWND) {
  if (RunDialogRedrawn(DialogGeneralSettings, GeneralSettingsDialog) != IDOK) return;
  SaveSettings();
  InvalidateStripAndDigits();
  // The text lines are made again, so that a changed internet-time switch shows at once.
  DestroyModeControls();
  CreateModeControls();
  PaintClockFace();
  SyncAlarmManager();
}

void SoundSettings(HWND) {
  if (FileExists(u"\\Windows\\sounds.cpl")) {
    StartProgram(u"\\Windows\\ctlpnl.exe", u"sounds.cpl");
  } else if (FileExists(u"\\Windows\\soundsg.cpl")) {
    StartProgram(u"\\Windows\\ctlpnl.exe", u"soundsg.cpl");
  } else {
    StartProgram(u"\\Windows\\ctlpnl.exe", u"cplmain.cpl 9,0");
  }
}

// Every alarm back on its regular next occurrence: the snoozes are dropped first.
void CancelSnooze(HWND) {
  DropAllSnoozes();
  ArmAllAlarms(MainWindow);
  SetSnoozePending(false);
}

void Help(HWND) { StartProgram(u"PegHelp.exe", u"corv.htp"); }

void About(HWND) { RunDialogRedrawn(DialogAbout, AboutDialog); }

// The settings are saved whatever the dialog's result, since a source chosen in it stays
// chosen. Only "Играть" starts the player; a list that did not start playing is released
// here, because sleep mode, whose end releases it otherwise, never began.
void StartSleepFromDialog(HWND) {
  INT_PTR result = RunDialogRedrawn(DialogSleep, SleepDialog);
  SaveSettings();
  if (result == SleepPlayCommand) {
    if (Settings.TimedSleep == 1) {
      // The stop comes at the end of the last minute, not at its start.
      SleepStopTime = FileTimeFromUnits(
          LocalNowUnits() + (static_cast<LONGLONG>(Settings.SleepTime) * 60 + 59) * UnitsPerSecond);
    }
    if (SleepList != nullptr && SleepStart(SleepList)) {
      SetOperatingMode(ModeSleep);
      return;
    }
  }
  SleepReleaseList();
}

void SilenceAll(HWND window) {
  SetSilenced(!Settings.Silenced);
  RECT icon = SilencedIconRect();
  // On the wide face the square drawn again reaches two pixels further right.
  if (ScreenClass == -1) icon.right += 2;
  InvalidateRect(window, &icon, FALSE);
}

// "Старт" hands the countdown over: its end is registered, and the face counts down to it.
void Countdown(HWND) {
  if (RunDialogRedrawn(DialogCountdown, CountdownDialog) != CountdownStartCommand) return;
  ScheduleCountdown(MainWindow);
  Settings.Countdown = 1;
  SaveCountdownSettings();
  SetOperatingMode(ModeCountdown);
}

void SnoozeTime(HWND) {
  if (RunDialogRedrawn(DialogSnoozeTime, SnoozeDialog) == IDOK) SaveSettings();
}

// The one dialog without the redraws.
void ChimeSettings(HWND) {
  if (RunDialogTemplate(DialogChime, MainWindow, ChimeDialog) != IDOK) return;
  ReloadChimeHandle();
  if (Settings.Chime == 1) {
    ScheduleChime(MainWindow);
  } else {
    ClearChime();
  }
  SaveChimeSettings();
}

// A paused player plays again before it steps.
void SleepPrevious(HWND) {
  SleepResume();
  SleepSkip(false);
}
void SleepStop(HWND) { SleepStopCommand(); }
void SleepPause(HWND) { SleepTogglePause(); }
void SleepNext(HWND) {
  SleepResume();
  SleepSkip(true);
}

void EndCountdown(HWND) { EndCountdownMode(); }

void AlarmSettings(HWND) { RunAlarmDialog(); }

struct MainCommand {
  UINT id;
  void (*run)(HWND window);
};

const MainCommand MainCommands[] = {
    {CommandExit, Exit},
    {CommandGeneralSettings, GeneralSettings},
    {CommandSoundSettings, SoundSettings},
    {CommandCancelSnooze, CancelSnooze},
    {CommandHelp, Help},
    {CommandAbout, About},
    {CommandSleep, StartSleepFromDialog},
    {CommandSilenceAll, SilenceAll},
    {CommandCountdown, Countdown},
    {CommandSnoozeTime, SnoozeTime},
    {CommandChime, ChimeSettings},
    {CommandSleepPrevious, SleepPrevious},
    {CommandSleepStop, SleepStop},
    {CommandSleepPause, SleepPause},
    {CommandSleepNext, SleepNext},
    {CommandEndCountdown, EndCountdown},
    {CommandAlarmSettings, AlarmSettings},
};

}  // namespace

void StartProgram(LPCWSTR path, LPCWSTR command_line) {
  WCHAR arguments[MAX_PATH];
  lstrcpynW(arguments, command_line, MAX_PATH);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(path, arguments, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                      &started)) {
    return;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
}

bool RunMainCommand(HWND window, UINT command) {
  for (const MainCommand& entry : MainCommands) {
    if (entry.id != command) continue;
    entry.run(window);
    return true;
  }
  return false;
}

void SetSilenced(bool flag) {
  Settings.Silenced = flag ? TRUE : FALSE;
  ArmAllAlarms(MainWindow);
  ShowSilencedCheck();
  SaveSettings();
}

void SyncAlarmManager() {
  HWND manager = FindWindowW(ManagerClassAndTitle, ManagerClassAndTitle);
  if (manager != nullptr) SendMessageW(manager, WM_CLOSE, 0, 0);
}
