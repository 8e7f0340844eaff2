// The countdown ringing dialog: the countdown sound, again and again at the device's own
// volume, with a stop key, for at most MaxTime minutes.
#include "app/dialogs/dialog_frame.h"
#include "app/resources/dialog_ids.h"
#include "app/shell/program_state.h"
#include "app/sound/ring_dialogs.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "core/settings_store.h"
#include "corv/power.h"
#include "corv/shell_ui.h"
#include "corv/text.h"

namespace {

constexpr UINT_PTR TimeLimitTimer = 1;
constexpr UINT_PTR KeepAwakeTimer = 2;
constexpr UINT KeepAwakePeriod = 2000;
constexpr UINT MillisecondsPerMinute = 60000;
constexpr WCHAR BuiltInCountdownSound[] = u"CBuzzer.wav";
constexpr int MessageCapacity = MAX_PATH + 96;

UINT RingLimitPeriod() {
  unsigned long long minutes = Settings.MaxTime < 1 ? 1 : Settings.MaxTime;
  unsigned long long period = minutes * MillisecondsPerMinute;
  return period > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<UINT>(period);
}

// RingSoundPath: the chosen countdown sound, else the built-in buzzer. With neither, tells
// the user and ends the dialog: false.
bool ResolveCountdownSound(HWND dialog) {
  WCHAR builtIn[MAX_PATH];
  BuiltInSoundPath(BuiltInCountdownSound, builtIn, MAX_PATH);
  LPCWSTR chosen = Settings.CountdownSound;
  bool own = chosen[0] != 0 && lstrcmpW(chosen, BuiltInCountdownSound) != 0;
  lstrcpynW(RingSoundPath, own ? chosen : builtIn, MAX_PATH);
  if (SoundFileExists(RingSoundPath)) return true;
  lstrcpynW(RingSoundPath, builtIn, MAX_PATH);
  if (SoundFileExists(RingSoundPath)) return true;
  WCHAR text[MessageCapacity];
  wnsprintfW(text, MessageCapacity, MissingSoundFormat, builtIn);
  MessageBoxW(dialog, text, u"Error", MB_OK | MB_ICONERROR);
  EndDialog(dialog, IDCANCEL);
  return false;
}

INT_PTR OnInitDialog(HWND dialog) {
  InitFullScreenDialog(dialog, MenuBarCountdownRing);
  if (!ResolveCountdownSound(dialog)) return TRUE;
  // Once, at the device's volume; a ring that does not start is silent until it ends.
  RingPlay(RingSoundPath, false);
  SetTimer(dialog, TimeLimitTimer, RingLimitPeriod(), nullptr);
  SetTimer(dialog, KeepAwakeTimer, KeepAwakePeriod, nullptr);
  SetFocus(dialog);
  return FALSE;
}

// The time limit and the stop key end the ring alike.
void EndCountdownRing(HWND dialog) {
  RingStop();
  RingClose(false);
  KillTimer(dialog, TimeLimitTimer);
  KillTimer(dialog, KeepAwakeTimer);
  EndDialog(dialog, IDCANCEL);
}

}  // namespace

WORD CountdownRingTemplate(LONG screen_class) {
  if (screen_class == 1) return DialogCountdownRingPortrait;
  if (screen_class == 0) return DialogCountdownRingSmall;
  return DialogCountdownRingLandscape;
}

INT_PTR RunCountdownRingDialog(HWND owner) {
  return RunDialogTemplate(CountdownRingTemplate(GetScreenClass()), owner, CountdownRingDialog);
}

INT_PTR CALLBACK CountdownRingDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_TIMER:
      if (wparam == TimeLimitTimer) EndCountdownRing(dialog);
      if (wparam == KeepAwakeTimer) SystemIdleTimerReset();
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDCANCEL) EndCountdownRing(dialog);
      return TRUE;
    case WM_HOTKEY:
      if (HIWORD(static_cast<uintptr_t>(lparam)) == VK_ESCAPE) {
        SHSendBackToFocusWindow(message, wparam, lparam);
      }
      return TRUE;
    default:
      return FALSE;
  }
}
