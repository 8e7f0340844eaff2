// The handling of alarm events: ringing, the countdown's end and the hourly chime.
#include "app/shell/alarm_events.h"

#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/sound/ring_dialogs.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "app/sound/sound_choice.h"
#include "core/alarm_store.h"
#include "core/program_messages.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "core/waits.h"
#include "corv/text.h"
#include "corv/wave_audio.h"

namespace {

constexpr UINT DefaultBeep = 0xFFFFFFFF;
constexpr DWORD WaitAfterBeep = 1000;
// The alarm's level is set this long before the ring (the beep lasts a quarter second).
constexpr DWORD RingLevelLead = 300;
constexpr UINT NoMoveNoSize = SWP_NOMOVE | SWP_NOSIZE;
constexpr WCHAR BuiltInChime[] = u"CBell.wav";
constexpr WCHAR MaxTimeReachedText[] = u"Сигнал был выключён, было достигнуто максимальное время";
constexpr WCHAR ProgramCaption[] = u"Corvane";

bool RingingHeldOff() { return AlarmRinging || Settings.Silenced; }

// Alarms whose event came while another alarm rang. Each rings once that ring has ended,
// so that an alarm a few minutes after a long ring is not lost.
bool AlarmWaiting[AlarmCount] = {};

// An alarm that does not ring (or has rung) waits for its next regular occurrence.
void RearmAlarm(int id) {
  if (AlarmTable[id].AlarmOn) {
    ArmAlarm(id, MainWindow);
  } else {
    ClearAlarm(id);
  }
}

void RingWaitingAlarms();

void RingAlarm(int id) {
  // The alarm's event has come, so a snooze it had is used up, whether it rings or not.
  DropSnooze(id);
  // 1. Silenced alarms wait for their next occurrence. One that comes while another rings
  // is armed for its next occurrence at once too (so a crash loses nothing) and rings after.
  if (RingingHeldOff()) {
    RearmAlarm(id);
    if (AlarmRinging && !Settings.Silenced) AlarmWaiting[id] = true;
    return;
  }
  // A countdown that rings is stopped first, and its dialog goes; the alarm comes again
  // once the countdown's end has been handled, so that no dialog is left open behind it.
  if (StopCountdownRing()) {
    PostMessageW(MainWindow, WM_ALARM_EVENT, static_cast<WPARAM>(id), 0);
    return;
  }
  // 2. An alarm ends the sleep player and a running countdown.
  if (OperatingMode == ModeSleep) StopSleepMode();
  if (OperatingMode == ModeCountdown) EndCountdownMode();
  // 3.
  AlarmRinging = 1;
  MaxTimeReached = 0;
  RingingAlarmIndex = id;
  // 4. What the ring can do before it sounds is done within the second after the beep:
  // the alarm's level once the beep has ended, so that the beep sounds at the device's.
  MessageBeep(DefaultBeep);
  DWORD beeped = GetTickCount();
  PrepareRing();
  SleepRestOf(WaitAfterBeep - RingLevelLead, beeped);
  PrepareRingLevel();
  SleepRestOf(WaitAfterBeep, beeped);
  // 5. to 7.
  SetWindowPos(MainWindow, HWND_TOP, 0, 0, 0, 0, NoMoveNoSize);
  SetSnoozePending(false);
  RingIsTest = 0;
  // Owned by the main window, so that whatever brings the main window to the front (the
  // manager forwarding another event) brings the ringing dialog with it, keys and all.
  INT_PTR result = RunAlarmRingDialog(MainWindow);
  ReleasePreparedRing();
  // 8.
  SetWindowPos(MainWindow, HWND_NOTOPMOST, 0, 0, 0, 0, NoMoveNoSize);
  // 9. The snooze is registered already; a stop uses up the notification that fired.
  if (result == IDOK) {
    SetSnoozePending(true);
  } else {
    if (AlarmTable[id].AlarmOn) {
      AlarmTable[id].AlarmHandle = 0;
      ArmAlarm(id, MainWindow);
    } else {
      ClearAlarm(id);
    }
    SetSnoozePending(false);
  }
  // 10.
  AlarmRinging = 0;
  if (MaxTimeReached) {
    MessageBoxW(nullptr, MaxTimeReachedText, ProgramCaption, MB_OK);
    MaxTimeReached = 0;
  }
  RingWaitingAlarms();
}

// Through the queue, so each waiting alarm rings in its own turn, after this ring's end.
void RingWaitingAlarms() {
  for (int waiting = 0; waiting < AlarmCount; ++waiting) {
    if (!AlarmWaiting[waiting]) continue;
    AlarmWaiting[waiting] = false;
    PostMessageW(MainWindow, WM_ALARM_EVENT, static_cast<WPARAM>(waiting), 0);
  }
}

void EndOfCountdown() {
  // 1.
  if (!RingingHeldOff()) {
    MessageBeep(DefaultBeep);
    RunCountdownRingDialog(MainWindow);
    SetWindowPos(MainWindow, HWND_NOTOPMOST, 0, 0, 0, 0, NoMoveNoSize);
  }
  // 2. and 3.
  EndCountdownMode();
  EnableWindow(GetForegroundWindow(), TRUE);
}

void PlayHourlyChime() {
  WCHAR file[MAX_PATH];
  if (!ResolveSoundFile(Settings.ChimeSound, BuiltInChime, MissingSoundFormat, MainWindow, file)) {
    return;
  }
  // Returns at once; the main window's timer closes the stream once it has ended.
  if (ChimePlay(file)) return;
  // An own sound that does not play gives way to the built-in one at once. The failed
  // play's user of the engine goes first, so that the chime keeps only one.
  WCHAR builtIn[MAX_PATH];
  BuiltInSoundPath(BuiltInChime, builtIn, MAX_PATH);
  if (lstrcmpW(file, builtIn) == 0 || !SoundSystemReady()) return;
  ChimeClose();
  SoundSystemClose();
  ChimePlay(builtIn);
}

void HourlyChime() {
  // 1.
  if (!RingingHeldOff()) PlayHourlyChime();
  // 2. The next chime is registered whether or not this one sounded.
  if (Settings.Chime == 1) {
    ScheduleChime(MainWindow);
  } else {
    ClearChime();
  }
  SaveChimeSettings();
}

}  // namespace

void HandleAlarmEvent(int id) {
  if (AlarmTable == nullptr) return;
  if (id >= 0 && id < AlarmCount) {
    RingAlarm(id);
  } else if (id == CountdownEventId) {
    EndOfCountdown();
  } else if (id == ChimeEventId) {
    HourlyChime();
  }
}
