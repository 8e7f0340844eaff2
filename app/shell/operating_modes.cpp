// The operating modes and their switches, the snooze state, and the per-second work.
#include "app/shell/operating_modes.h"

#include "app/resources/command_ids.h"
#include "app/shell/clock_face.h"
#include "app/shell/clock_layout.h"
#include "app/shell/menu_items.h"
#include "app/shell/mode_controls.h"
#include "app/shell/program_state.h"
#include "app/shell/status_texts.h"
#include "app/sound/sleep_player.h"
#include "app/sound/sleep_state.h"
#include "app/sound/sound.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "core/time_math.h"
#include "corv/power.h"
#include "corv/shell_ui.h"

BYTE SnoozePending = 0;

namespace {

// The band of the COUNTDOWN strip and the digits: the rightmost pixel of the two narrow
// layouts.
constexpr LONG NarrowBandRight = 220;
constexpr LONG WideBandLeft = 5;
constexpr LONG WideBandBelowText = 51;

// The older flavour keeps its menu and toolbar in step with the mode here; the soft-key
// flavour sets its items each time a popup opens.
void EnableModeCommands(bool enable) {
  if (IsOsVersion5 || MenuBar == nullptr) return;
  HMENU menu = MainWindowMenu();
  UINT state = MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED);
  // The alarm settings, which this flavour has too, wait for the clock as in the other one.
  for (UINT command : {CommandSleep, CommandCountdown, CommandGeneralSettings, CommandSnoozeTime,
                       CommandAlarmSettings}) {
    EnableMenuItem(menu, command, state);
  }
  SendMessageW(MenuBar, TB_ENABLEBUTTON, CommandGeneralSettings, enable ? TRUE : FALSE);
}

void SwitchControls(LONG mode) {
  DestroyModeControls();
  OperatingMode = mode;
  CreateModeControls();
}

// The strip and the digits are drawn on the background again.
void InvalidateCountdownBand() {
  RECT band{};
  band.top = ClockLayout.ClockTop - StripAboveClock;
  if (ScreenClass == -1) {
    band.left = WideBandLeft;
    band.right = ClockLayout.ClientWidth;
    band.bottom = ClockLayout.TextBase + WideBandBelowText;
  } else {
    band.left = ClockLayout.AreaLeft;
    band.right = NarrowBandRight;
    band.bottom = ClockLayout.TextBase;
  }
  InvalidateRect(MainWindow, &band, TRUE);
}

}  // namespace

void SetOperatingMode(LONG mode) {
  switch (mode) {
    case ModeClock:
      ResetClockCache();
      EnableModeCommands(true);
      SwitchControls(ModeClock);
      return;
    case ModeSleep:
      // The digits show the time of day as before, so the clock cache stays.
      EnableModeCommands(false);
      SleepPaused = 0;
      SavedSleepLeft[0] = 0;
      SwitchControls(ModeSleep);
      return;
    case ModeCountdown:
      EnableModeCommands(false);
      ResetClockCache();
      SwitchControls(ModeCountdown);
      return;
    default:
      return;
  }
}

void StopSleepMode() {
  if (OperatingMode != ModeSleep) return;
  // A pause holds every channel; whatever ends the sleep (an alarm, the stop time) lets the
  // others, such as a chime, play on.
  if (SleepPaused) {
    SleepPaused = 0;
    SoundPauseAll(false);
  }
  SleepStreamStop();
  SleepStreamClose();
  SoundSystemClose();
  SleepReleaseList();
  SetOperatingMode(ModeClock);
}

void EndCountdownMode() {
  // 1.
  Settings.Countdown = FALSE;
  // 2.
  if (OperatingMode != ModeCountdown) return;
  ClearCountdown();
  SaveCountdownSettings();
  SetOperatingMode(ModeClock);
  InvalidateCountdownBand();
}

void SetSnoozePending(bool flag) {
  if (!IsOsVersion5 && MenuBar != nullptr) {
    SendMessageW(MenuBar, TB_ENABLEBUTTON, CommandCancelSnooze, flag ? TRUE : FALSE);
    EnableMenuItem(MainWindowMenu(), CommandCancelSnooze,
                   MF_BYCOMMAND | (flag ? MF_ENABLED : MF_GRAYED));
  }
  SnoozePending = flag ? 1 : 0;
}

void CheckSleepEnd() {
  // 1.
  if (SleepListEnded.load()) {
    StopSleepMode();
    return;
  }
  // 2.
  if (!Settings.TimedSleep || SleepPaused) return;
  // 3. Whole minutes, truncated toward zero: the sleep ends with less than a minute left.
  LONGLONG minutesLeft = (FileTimeUnits(SleepStopTime) - LocalNowUnits()) / UnitsPerSecond / 60;
  if (minutesLeft <= 0) StopSleepMode();
}

void RunModeSecondWork() {
  if (OperatingMode == ModeSleep) {
    CheckSleepEnd();
    if (OperatingMode == ModeSleep) SystemIdleTimerReset();
  } else if (OperatingMode == ModeCountdown) {
    if (Settings.CountdownKeepAwake == 1) SystemIdleTimerReset();
  }
}
