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

#include "corv/datetime.h"
#include "corv/window.h"

// "Cannot find the file <path>; choose a supported file type", with the built-in sound's
// path: the countdown ring and the hourly chime when neither their own nor the built-in
// sound exists.
constexpr WCHAR MissingSoundFormat[] =
    u"Невозможно найти файл  %s. Выбирите поддерживаемый тип файла..";

// The local time at which AlarmRingDialog opened.
extern SYSTEMTIME RingStartTime;

INT_PTR CALLBACK AlarmRingDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK CountdownRingDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The template of each dialog for a screen class (1, 0 or -1).
WORD AlarmRingTemplate(LONG screen_class);
WORD CountdownRingTemplate(LONG screen_class);

// Opens the dialog modally on the template of the current screen class and returns its
// result; -1 when the template is missing.
INT_PTR RunAlarmRingDialog(HWND owner);
INT_PTR RunCountdownRingDialog(HWND owner);

// "<InstallDir>\sounds\<file name>", one of the built-in sounds.
void BuiltInSoundPath(LPCWSTR file_name, LPWSTR path, int capacity);
// The file exists (its attributes can be read).
bool SoundFileExists(LPCWSTR path);
