// The alarm settings dialog: the one place where the user edits the ten alarms, one at a
// time, with a volume preview, the sound chooser and a test ring.
//
//   INT_PTR result = RunDialogTemplate(DialogAlarmSettings, MainWindow, AlarmDialog);
//
// It opens on alarm 1 and edits AlarmTable in memory. OK (1) writes all ten alarms to the
// registry and arms them again; cancel (2) writes nothing and puts back in memory what the
// user changed, the chosen sounds included. -1 when its soft keys cannot be made. Either
// way the device volume is what it was before the dialog opened.
//
// Runs on the user-interface thread inside the opener's call.
#pragma once

#include "corv/window.h"

INT_PTR CALLBACK AlarmDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
