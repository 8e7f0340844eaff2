// The sleep dialog: what the sleep player plays (a folder, a single sound file or an ASX
// playlist) and when it stops (at the end of playback, or after a time on a TimeSpinner).
//
//   if (RunDialogTemplate(DialogSleep, MainWindow, SleepDialog) == SleepPlayCommand &&
//       SleepList != nullptr && SleepStart(SleepList)) { ... enter sleep mode ... }
//
// A source chosen with "Выбрать" goes into SleepPath and SleepPathType at once, and stays
// there when the dialog is cancelled. "Играть" (1046) builds the play list into SleepList;
// when nothing in the source plays, or the time is zero, the user is told and the dialog
// stays open with SleepList empty. Otherwise SleepTime and TimedSleep take the spinner and
// the radio buttons and the dialog ends with 1046, leaving the list in SleepList for the
// caller. Cancel (2) and Enter (1) end with 1 and start nothing. Runs on the user-interface
// thread inside the opener's call.
#pragma once

#include "corv/window.h"

INT_PTR CALLBACK SleepDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
