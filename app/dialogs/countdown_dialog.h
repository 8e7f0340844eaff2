// The countdown dialog: the countdown's duration on a TimeSpinner, the sound that rings at
// its end, and whether the device stays awake meanwhile.
//
//   if (RunDialogTemplate(DialogCountdown, MainWindow, CountdownDialog) ==
//       CountdownStartCommand) { ... schedule the end, enter countdown mode ... }
//
// It always opens on 0:30. "Старт" (1065) with more than zero minutes takes them into
// CountdownTime and the check box into CountdownKeepAwake and ends with 1065; with zero
// the user is told and the dialog stays open. Cancel (2) and Enter (1) end with 2 and
// store nothing. A sound chosen with "Обзор" goes into CountdownSound at once, and stays
// there even when the dialog is cancelled. "Тест" rings the countdown sound over the
// dialog until stopped. Runs on the user-interface thread inside the opener's call.
#pragma once

#include "corv/window.h"

// The duration the dialog always opens on.
constexpr DWORD CountdownOpeningMinutes = 30;

INT_PTR CALLBACK CountdownDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
