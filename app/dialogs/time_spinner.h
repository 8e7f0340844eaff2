// TimeSpinner: the three-digit time entry (hours 0-23, tens of minutes 0-5, minutes 0-9)
// that the countdown, snooze and sleep dialogs share. The value lives only in the three
// fields' texts; each dialog carries the operations out on its own controls:
//
//   HFONT digits = CreateTimeSpinnerFont(dialog);   // at WM_INITDIALOG
//   SetTimeSpinnerMinutes(dialog, Settings.SnoozeTime);
//   ...
//   case WM_COMMAND: if (TimeSpinnerClick(dialog, LOWORD(wparam), HIWORD(wparam))) ...
//   ...
//   DWORD minutes = ReadTimeSpinnerMinutes(dialog);
//   DeleteObject(digits);                           // when the dialog ends
//
// A click steps one field once and wraps it within its range; there is no carry into the
// next field and no auto-repeat. Runs on the user-interface thread.
#pragma once

#include "corv/gdi.h"
#include "corv/window.h"

// The largest value: 23 hours 59 minutes.
constexpr DWORD TimeSpinnerMaxMinutes = 23 * 60 + 59;

// The bold digit font of the three fields (14 points), already given to them; the dialog
// deletes it when it ends.
HFONT CreateTimeSpinnerFont(HWND dialog);

// Shows a number of minutes; the hours field shows at most 23.
void SetTimeSpinnerMinutes(HWND dialog, DWORD minutes);

// The minutes the three fields show: hours x 60 + tens x 10 + minutes.
DWORD ReadTimeSpinnerMinutes(HWND dialog);

// Steps the field of one of the six buttons on its click notification; true when the
// command was a spinner button's (clicked or not), so the dialog need not look at it.
bool TimeSpinnerClick(HWND dialog, WORD id, WORD code);
