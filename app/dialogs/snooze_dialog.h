// The snooze time dialog: SnoozeTime in minutes on a TimeSpinner.
//
//   if (RunDialogTemplate(DialogSnoozeTime, MainWindow, SnoozeDialog) == IDOK) SaveSettings();
//
// It opens on the in-memory SnoozeTime (hours shown at most 23). OK (1) takes the shown
// minutes into SnoozeTime; zero minutes would snooze not at all, so it becomes 5 and the
// user is told. Cancel (2) changes nothing. The caller stores the settings. Runs on the
// user-interface thread inside the opener's call.
#pragma once

#include "corv/window.h"

// What OK makes of zero minutes.
constexpr DWORD ZeroSnoozeReplacement = 5;

INT_PTR CALLBACK SnoozeDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
