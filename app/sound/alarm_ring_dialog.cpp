// The alarm ringing dialog: the alarm's sound, again and again at the alarm's volume, with
// the soft keys snooze and stop, until the user answers or MaxTime minutes have passed.
#include "app/dialogs/dialog_frame.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/string_ids.h"
#include "app/shell/program_state.h"
#include "app/sound/ring_dialog_frame.h"
#include "app/sound/ring_dialogs.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "app/sound/sound_choice.h"
#include "core/alarm_store.h"
#include "core/program_texts.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "corv/power.h"
#include "corv/resources.h"
#include "corv/text.h"

SYSTEMTIME RingStartTime{};
DWORD RingStartTick = 0;

namespace {

// After a time-limit tick that did not end the ring, the test runs once a minute.
constexpr UINT TimeLimitRecheckPeriod = 60000;
// The limit counts as reached within this many seconds of it.
constexpr LONGLONG TimeLimitSlackMilliseconds = 10000;
constexpr LONGLONG MillisecondsPerMinute = 60000;
constexpr DWORD SnoozeWait = 1000;
constexpr int CaptionCapacity = AlarmNameCapacity + 16;

constexpr WCHAR BuiltInAlarmSound[] = u"buzz.wav";
constexpr WCHAR NoAlarmSoundText[] =
    u"Невозможно найти файл.Перейдите к \"Настройки Сигналов \" и выбирите поддерживаемый тип "
    u"файла.";

const Alarm* RingingAlarm() {
  if (AlarmTable == nullptr || RingingAlarmIndex < 0 || RingingAlarmIndex >= AlarmCount) {
    return nullptr;
  }
  return &AlarmTable[RingingAlarmIndex];
}

// Finds the file to play into RingSoundPath: the alarm's own, else the built-in buzz.
// With neither, tells the user and ends the dialog: false.
bool ResolveAlarmSound(HWND dialog) {
  const Alarm* alarm = RingingAlarm();
  if (ResolveSoundFile(alarm != nullptr ? alarm->AlarmSound : u"", BuiltInAlarmSound,
                       NoAlarmSoundText, dialog, RingSoundPath)) {
    return true;
  }
  EndDialog(dialog, IDCANCEL);
  return false;
}

// The alarm's name, or "Alarm <number>" for an alarm without one.
void SetAlarmCaption(HWND dialog) {
  const Alarm* alarm = RingingAlarm();
  if (alarm != nullptr && alarm->AlarmName[0] != 0 &&
      lstrcmpW(alarm->AlarmName, DefaultAlarmName) != 0) {
    SetWindowTextW(dialog, alarm->AlarmName);
    return;
  }
  WCHAR format[CaptionCapacity] = u"Alarm %d";
  LoadStringW(ProgramInstance, StringAlarmNumber, format, CaptionCapacity);
  WCHAR caption[CaptionCapacity];
  wnsprintfW(caption, CaptionCapacity, format, static_cast<int>(RingingAlarmIndex + 1));
  SetWindowTextW(dialog, caption);
}

INT_PTR OnInitDialog(HWND dialog) {
  // 1.
  SetAlarmCaption(dialog);
  OpenRingDialog(dialog, MenuBarAlarmRing);
  GetLocalTime(&RingStartTime);
  RingStartTick = GetTickCount();
  if (!ResolveAlarmSound(dialog)) return TRUE;
  StartRingSound(BuiltInAlarmSound, true);
  StartRingTimers(dialog);
  SetFocus(dialog);
  return FALSE;
}

// 2. The limit is measured on the tick count, which setting the wall clock does not move:
// a clock set while the alarm rings neither ends the ring early nor keeps it ringing.
void OnTimeLimitTick(HWND dialog) {
  LONGLONG rung = static_cast<DWORD>(GetTickCount() - RingStartTick);
  LONGLONG limit = RingLimitMinutes() * MillisecondsPerMinute;
  if (rung + TimeLimitSlackMilliseconds < limit) {
    KillTimer(dialog, TimeLimitTimer);
    SetTimer(dialog, TimeLimitTimer, TimeLimitRecheckPeriod, nullptr);
    return;
  }
  StopRingSound(true);
  KillRingTimers(dialog);
  MaxTimeReached = 1;
  EndDialog(dialog, IDCANCEL);
}

// 3. Awake, and a ring that survived a power-off started anew.
void OnKeepAwakeTick(HWND dialog) {
  SystemIdleTimerReset();
  RetrySilentRing(BuiltInAlarmSound, true);
  if (!SoundPowerCycled()) return;
  StopRingSound(true);
  if (!ResolveAlarmSound(dialog)) {
    KillRingTimers(dialog);
    return;
  }
  StartRingSound(BuiltInAlarmSound, true);
}

// 4.
void OnSnooze(HWND dialog) {
  StopRingSound(true);
  if (!RingIsTest) SnoozeAlarm(RingingAlarmIndex);
  KillRingTimers(dialog);
  Sleep(SnoozeWait);
  EndDialog(dialog, IDOK);
}

// 5.
void OnStop(HWND dialog) {
  StopRingSound(true);
  KillRingTimers(dialog);
  EndDialog(dialog, IDCANCEL);
}

}  // namespace

WORD AlarmRingTemplate(LONG screen_class) {
  if (screen_class == 1) return DialogAlarmRingPortrait;
  if (screen_class == 0) return DialogAlarmRingSmall;
  return DialogAlarmRingLandscape;
}

INT_PTR RunAlarmRingDialog(HWND owner) {
  return RunDialogTemplate(AlarmRingTemplate(GetScreenClass()), owner, AlarmRingDialog);
}

INT_PTR CALLBACK AlarmRingDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_TIMER:
      if (wparam == TimeLimitTimer) OnTimeLimitTick(dialog);
      if (wparam == KeepAwakeTimer) OnKeepAwakeTick(dialog);
      return TRUE;
    case WM_COMMAND:
      // 7. Other commands are ignored.
      if (LOWORD(wparam) == IDOK) OnSnooze(dialog);
      if (LOWORD(wparam) == IDCANCEL) OnStop(dialog);
      return TRUE;
    case WM_HOTKEY:
      // 6.
      PassBackKeyOn(message, wparam, lparam);
      return TRUE;
    default:
      return FALSE;
  }
}
