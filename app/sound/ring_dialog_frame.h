// What the two ringing dialogs share: their opening in front of everything, their timers
// (the time limit and the keeping awake), the Back key and the start of the ring sound.
#pragma once

#include "app/dialogs/dialog_frame.h"
#include "corv/window.h"

// Timer 1 ends the ring after MaxTime minutes; timer 2 keeps the device awake.
constexpr UINT_PTR TimeLimitTimer = 1;
constexpr UINT_PTR KeepAwakeTimer = 2;

// Full screen with the soft keys of the menu bar resource, shown, and brought to the front
// of the device and of the host's desktop.
void OpenRingDialog(HWND dialog, UINT menu_bar);
// Minutes of ringing before the dialog ends by itself: MaxTime, and at least 1 (a stored 0
// would end the ring at once).
LONGLONG RingLimitMinutes();
// Starts timer 1 with a period of the limit and timer 2 with a period of 2 s.
void StartRingTimers(HWND dialog);
void KillRingTimers(HWND dialog);

// Plays RingSoundPath on the ring stream, with the alarm's volume when asked. When that
// file does not play, the built-in sound built_in_name plays at once instead and the
// device log says which file failed; when nothing can play (no sound output, or neither
// file plays) the dialog rings in silence and the log says why.
void StartRingSound(LPCWSTR built_in_name, bool alarm_volume);
// Stops the ring stream and closes it; with the alarm's volume, puts the device's back.
void StopRingSound(bool alarm_volume);
// On the keep-awake tick: a ring that is silent for want of a sound output tries again, so
// that it sounds as soon as the output is back; one whose sounds do not decode beeps.
void RetrySilentRing(LPCWSTR built_in_name, bool alarm_volume);
