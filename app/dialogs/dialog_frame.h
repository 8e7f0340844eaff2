// The frame every dialog of the main program shares: full screen, with its soft keys.
#pragma once

#include "corv/window.h"

// Makes the dialog full screen and gives it the soft-key bar of the menu bar resource;
// the bar's window, or null when it could not be made.
HWND InitFullScreenDialog(HWND dialog, UINT menu_bar);

// After a dialog of its own (a chooser, a test ring), the dialog is on top and in front
// again, where it was.
void BringDialogToFront(HWND dialog);

// WM_HOTKEY: the Back key goes on to the focus control (an edit erases a character).
void PassBackKeyOn(UINT message, WPARAM wparam, LPARAM lparam);

// Runs the dialog of the template with this number from the program's resources, modally;
// EndDialog's result, or -1 when the template is missing.
INT_PTR RunDialogTemplate(WORD template_id, HWND owner, DLGPROC procedure);
