// The countdown ringing dialog: the countdown sound, again and again at the device's own
// volume, with a stop key, for at most MaxTime minutes.
#include "app/dialogs/dialog_frame.h"
#include "app/resources/dialog_ids.h"
#include "app/shell/program_state.h"
#include "app/sound/ring_dialog_frame.h"
#include "app/sound/ring_dialogs.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "app/sound/sound_choice.h"
#include "core/settings_store.h"
#include "corv/power.h"

namespace {

constexpr WCHAR BuiltInCountdownSound[] = u"CBuzzer.wav";

// The open dialog, so that an alarm can end its ring; null while none is open.
HWND OpenCountdownRing = nullptr;

INT_PTR OnInitDialog(HWND dialog) {
  OpenRingDialog(dialog, MenuBarCountdownRing);
  // The chosen countdown sound, else the built-in buzzer; with neither, the dialog ends.
  if (!ResolveSoundFile(Settings.CountdownSound, BuiltInCountdownSound, MissingSoundFormat, dialog,
                        RingSoundPath)) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  OpenCountdownRing = dialog;
  // At the device's volume.
  StartRingSound(BuiltInCountdownSound, false);
  StartRingTimers(dialog);
  SetFocus(dialog);
  return FALSE;
}

// The time limit, the stop key and an alarm end the ring alike.
void EndCountdownRing(HWND dialog) {
  StopRingSound(false);
  KillRingTimers(dialog);
  if (OpenCountdownRing == dialog) OpenCountdownRing = nullptr;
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

bool StopCountdownRing() {
  if (OpenCountdownRing == nullptr || !IsWindow(OpenCountdownRing)) return false;
  EndCountdownRing(OpenCountdownRing);
  return true;
}

INT_PTR CALLBACK CountdownRingDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_TIMER:
      if (wparam == TimeLimitTimer) EndCountdownRing(dialog);
      if (wparam == KeepAwakeTimer) {
        SystemIdleTimerReset();
        RetrySilentRing(BuiltInCountdownSound, false);
      }
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDCANCEL) EndCountdownRing(dialog);
      return TRUE;
    case WM_HOTKEY:
      PassBackKeyOn(message, wparam, lparam);
      return TRUE;
    case WM_DESTROY:
      if (OpenCountdownRing == dialog) OpenCountdownRing = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
