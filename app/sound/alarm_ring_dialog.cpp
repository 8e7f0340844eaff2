// The alarm ringing dialog: the alarm's sound, again and again at the alarm's volume, with
// the soft keys snooze and stop, until the user answers or MaxTime minutes have passed.
#include "app/dialogs/dialog_frame.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/string_ids.h"
#include "app/shell/program_state.h"
#include "app/sound/ring_dialogs.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "core/alarm_store.h"
#include "core/program_texts.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "core/time_math.h"
#include "corv/files.h"
#include "corv/power.h"
#include "corv/resources.h"
#include "corv/shell_ui.h"
#include "corv/text.h"

SYSTEMTIME RingStartTime{};

namespace {

constexpr UINT_PTR TimeLimitTimer = 1;
constexpr UINT_PTR KeepAwakeTimer = 2;
constexpr UINT KeepAwakePeriod = 2000;
// After a first time-limit tick that did not end the ring, the test runs once a minute.
constexpr UINT TimeLimitRecheckPeriod = 60000;
// The limit counts as reached within this many seconds of it.
constexpr LONGLONG TimeLimitSlackSeconds = 10;
constexpr LONGLONG MillisecondsPerMinute = 60000;
constexpr int PlayAttempts = 6;
constexpr DWORD SnoozeWait = 1000;
constexpr int CaptionCapacity = AlarmNameCapacity + 16;

constexpr WCHAR BuiltInAlarmSound[] = u"buzz.wav";
constexpr WCHAR NoAlarmSoundText[] =
    u"Невозможно найти файл.Перейдите к \"Настройки Сигналов \" и выбирите поддерживаемый тип "
    u"файла.";
constexpr WCHAR ErrorCaption[] = u"Error";

// GetTickCount when the dialog opened. The time limit is also measured on this clock,
// which setting the wall clock does not move, so a clock set while the alarm rings
// cannot keep it ringing for ever.
DWORD RingStartTick = 0;

const Alarm* RingingAlarm() {
  if (AlarmTable == nullptr || RingingAlarmIndex < 0 || RingingAlarmIndex >= AlarmCount) {
    return nullptr;
  }
  return &AlarmTable[RingingAlarmIndex];
}

// Minutes of ringing; a stored 0 would end the ring at once, so it counts as the least
// the settings offer.
LONGLONG RingLimitMinutes() { return Settings.MaxTime < 1 ? 1 : Settings.MaxTime; }

UINT RingLimitPeriod() {
  LONGLONG period = RingLimitMinutes() * MillisecondsPerMinute;
  return period > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<UINT>(period);
}

// Finds the file to play into RingSoundPath: the alarm's own, else the built-in buzz.
// With neither, tells the user and ends the dialog: false.
bool ResolveAlarmSound(HWND dialog) {
  WCHAR builtIn[MAX_PATH];
  BuiltInSoundPath(BuiltInAlarmSound, builtIn, MAX_PATH);
  // 1. The built-in sound is stored by its bare name.
  const Alarm* alarm = RingingAlarm();
  LPCWSTR stored = alarm != nullptr ? alarm->AlarmSound : u"";
  lstrcpynW(RingSoundPath, lstrcmpW(stored, BuiltInAlarmSound) == 0 ? builtIn : stored, MAX_PATH);
  // 2. A custom sound that is gone falls back without a word.
  if (SoundFileExists(RingSoundPath)) return true;
  lstrcpynW(RingSoundPath, builtIn, MAX_PATH);
  if (SoundFileExists(RingSoundPath)) return true;
  // 3.
  MessageBoxW(dialog, NoAlarmSoundText, ErrorCaption, MB_OK | MB_ICONERROR);
  EndDialog(dialog, IDCANCEL);
  return false;
}

// Up to six plays; after the sixth failure the dialog stays open in silence.
void StartAlarmSound() {
  for (int attempt = 1; !RingPlay(RingSoundPath, true) && attempt < PlayAttempts; ++attempt) {
    RingStop();
    RingClose(true);
  }
}

void StopAlarmSound() {
  RingStop();
  RingClose(true);
}

void KillRingTimers(HWND dialog) {
  KillTimer(dialog, TimeLimitTimer);
  KillTimer(dialog, KeepAwakeTimer);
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
  InitFullScreenDialog(dialog, MenuBarAlarmRing);
  GetLocalTime(&RingStartTime);
  RingStartTick = GetTickCount();
  if (!ResolveAlarmSound(dialog)) return TRUE;
  StartAlarmSound();
  SetTimer(dialog, TimeLimitTimer, RingLimitPeriod(), nullptr);
  SetTimer(dialog, KeepAwakeTimer, KeepAwakePeriod, nullptr);
  SetAlarmCaption(dialog);
  SetFocus(dialog);
  return FALSE;
}

// 2. Whole seconds since the ring started on the wall clock, either way, within ten seconds
// of the limit; or the limit reached on the tick count.
void OnTimeLimitTick(HWND dialog) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FILETIME nowUnits{};
  FILETIME startUnits{};
  SystemTimeToFileTime(&now, &nowUnits);
  SystemTimeToFileTime(&RingStartTime, &startUnits);
  LONGLONG seconds = (FileTimeUnits(nowUnits) - FileTimeUnits(startUnits)) / UnitsPerSecond;
  if (seconds < 0) seconds = -seconds;
  LONGLONG limitSeconds = RingLimitMinutes() * 60;
  LONGLONG offLimit = seconds - limitSeconds;
  if (offLimit < 0) offLimit = -offLimit;
  LONGLONG rungMilliseconds = static_cast<DWORD>(GetTickCount() - RingStartTick);
  bool reached = offLimit <= TimeLimitSlackSeconds ||
                 rungMilliseconds + TimeLimitSlackSeconds * 1000 >= limitSeconds * 1000;
  if (!reached) {
    KillTimer(dialog, TimeLimitTimer);
    SetTimer(dialog, TimeLimitTimer, TimeLimitRecheckPeriod, nullptr);
    return;
  }
  StopAlarmSound();
  KillRingTimers(dialog);
  MaxTimeReached = 1;
  EndDialog(dialog, IDCANCEL);
}

// 3. Awake, and a ring that survived a power-off started anew.
void OnKeepAwakeTick(HWND dialog) {
  SystemIdleTimerReset();
  if (!SoundPowerCycled()) return;
  StopAlarmSound();
  if (!ResolveAlarmSound(dialog)) {
    KillRingTimers(dialog);
    return;
  }
  StartAlarmSound();
}

// 4.
void OnSnooze(HWND dialog) {
  StopAlarmSound();
  if (!RingIsTest) SnoozeAlarm(RingingAlarmIndex);
  KillRingTimers(dialog);
  Sleep(SnoozeWait);
  EndDialog(dialog, IDOK);
}

// 5.
void OnStop(HWND dialog) {
  StopAlarmSound();
  KillRingTimers(dialog);
  EndDialog(dialog, IDCANCEL);
}

}  // namespace

void BuiltInSoundPath(LPCWSTR file_name, LPWSTR path, int capacity) {
  wnsprintfW(path, capacity, u"%s\\sounds\\%s", Settings.InstallDir, file_name);
}

bool SoundFileExists(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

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
      // 6. Back goes on to the focus control; the ring goes on.
      if (HIWORD(static_cast<uintptr_t>(lparam)) == VK_ESCAPE) {
        SHSendBackToFocusWindow(message, wparam, lparam);
      }
      return TRUE;
    default:
      return FALSE;
  }
}
