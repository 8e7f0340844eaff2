// The frame the two ringing dialogs share.
#include "app/sound/ring_dialog_frame.h"

#include "app/dialogs/dialog_frame.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "app/sound/sound_choice.h"
#include "core/settings_store.h"
#include "corv/debug_output.h"
#include "corv/shell_ui.h"
#include "corv/text.h"
#include "corv/wave_audio.h"

namespace {

constexpr UINT KeepAwakePeriod = 2000;
constexpr LONGLONG MillisecondsPerMinute = 60000;
constexpr UINT LongestTimerPeriod = 0x7FFFFFFF;
constexpr int NoteCapacity = 2 * MAX_PATH + 96;

UINT RingLimitPeriod() {
  LONGLONG period = RingLimitMinutes() * MillisecondsPerMinute;
  return period > LongestTimerPeriod ? LongestTimerPeriod : static_cast<UINT>(period);
}

// The ring is silent because no sound output could be opened (a sound server not yet back
// after a resume, a speaker not yet plugged in); the keep-awake tick tries again.
bool RingAwaitsOutput = false;
// The output plays but neither the ring's sound nor the built-in one decodes (a damaged
// file, the decoders missing): the keep-awake tick beeps instead, so the ring is heard.
bool RingBeepsInstead = false;
constexpr UINT DefaultBeep = 0xFFFFFFFF;

void NoteSilentRing(LPCWSTR reason) {
  WCHAR note[NoteCapacity];
  wnsprintfW(note, NoteCapacity, u"The ring is silent: %s.", reason);
  OutputDebugStringW(note);
}

}  // namespace

void StopRingSound(bool alarm_volume) {
  RingStop();
  RingClose(alarm_volume);
}

void RetrySilentRing(LPCWSTR built_in_name, bool alarm_volume) {
  if (RingAwaitsOutput) StartRingSound(built_in_name, alarm_volume);
  if (RingBeepsInstead) MessageBeep(DefaultBeep);
}

void OpenRingDialog(HWND dialog, UINT menu_bar) {
  RingAwaitsOutput = false;
  RingBeepsInstead = false;
  InitFullScreenDialog(dialog, menu_bar);
  // Shown before the sound starts, so that nothing the sound does can keep it from view.
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
}

LONGLONG RingLimitMinutes() { return Settings.MaxTime < 1 ? 1 : Settings.MaxTime; }

void StartRingTimers(HWND dialog) {
  SetTimer(dialog, TimeLimitTimer, RingLimitPeriod(), nullptr);
  SetTimer(dialog, KeepAwakeTimer, KeepAwakePeriod, nullptr);
}

void KillRingTimers(HWND dialog) {
  KillTimer(dialog, TimeLimitTimer);
  KillTimer(dialog, KeepAwakeTimer);
}

void StartRingSound(LPCWSTR built_in_name, bool alarm_volume) {
  bool awaited = RingAwaitsOutput;
  RingAwaitsOutput = false;
  if (RingPlay(RingSoundPath, alarm_volume)) return;
  // Asked before the close below removes the ring's user.
  bool output = SoundSystemReady();
  StopRingSound(alarm_volume);
  // Without an output, retries here would only hold the dialog back: the keep-awake tick
  // tries again instead, and the log says it once.
  if (!output) {
    if (!awaited) NoteSilentRing(u"the sound output cannot be opened");
    RingAwaitsOutput = true;
    return;
  }
  WCHAR builtIn[MAX_PATH];
  BuiltInSoundPath(built_in_name, builtIn, MAX_PATH);
  WCHAR note[NoteCapacity];
  if (lstrcmpW(RingSoundPath, builtIn) != 0) {
    wnsprintfW(note, NoteCapacity, u"The sound %s cannot be played; ringing with %s instead.",
               RingSoundPath, builtIn);
    OutputDebugStringW(note);
    lstrcpynW(RingSoundPath, builtIn, MAX_PATH);
    if (RingPlay(RingSoundPath, alarm_volume)) return;
    StopRingSound(alarm_volume);
  }
  wnsprintfW(note, NoteCapacity, u"The sound %s cannot be played either; the ring beeps instead.",
             builtIn);
  OutputDebugStringW(note);
  RingBeepsInstead = true;
  MessageBeep(DefaultBeep);
}
