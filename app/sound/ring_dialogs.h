// The two ringing dialogs: full-screen, modal, with the ring sound repeating until they end.
//
//   RingingAlarmIndex = 2;                      // app/sound/ringing_state.h
//   INT_PTR result = RunAlarmRingDialog(nullptr);
//   if (result == IDOK) { ... snoozed ... } else { ... stopped, timed out or no sound ... }
//
// AlarmRingDialog (soft keys: snooze sends IDOK, stop IDCANCEL) plays the alarm's sound at
// the alarm's volume; on snooze it registers the alarm again at now plus SnoozeTime, unless
// RingIsTest. CountdownRingDialog (stop only) plays the countdown sound at the device's
// volume. Both keep the device awake every 2 s and end by themselves after MaxTime
// minutes; the alarm's dialog then sets MaxTimeReached. Back goes on to the focus control
// and neither stops nor snoozes. A dialog that finds no sound file says so and ends with
// IDCANCEL.
//
// Both run on the user-interface thread inside the opener's call; the main window's timers
// and further events keep arriving meanwhile.
#pragma once

#include "app/dialogs/dialog_frame.h"
#include "app/sound/sound_choice.h"
#include "corv/datetime.h"
#include "corv/window.h"

// The local time at which AlarmRingDialog opened.
extern SYSTEMTIME RingStartTime;
// GetTickCount when AlarmRingDialog opened: its time limit counts from here.
extern DWORD RingStartTick;

INT_PTR CALLBACK AlarmRingDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK CountdownRingDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The template of each dialog for a screen class (1, 0 or -1).
WORD AlarmRingTemplate(LONG screen_class);
WORD CountdownRingTemplate(LONG screen_class);

// Opens the dialog modally on the template of the current screen class and returns its
// result; -1 when the template is missing.
INT_PTR RunAlarmRingDialog(HWND owner);
INT_PTR RunCountdownRingDialog(HWND owner);

// Ends an open CountdownRingDialog as its stop key does; false when none is open.
bool StopCountdownRing();
