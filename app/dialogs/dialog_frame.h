// The frame every dialog of the main program shares: full screen, with its soft keys.
#pragma once

#include "corv/window.h"

// Makes the dialog full screen and gives it the soft-key bar of the menu bar resource;
// the bar's window, or null when it could not be made.
HWND InitFullScreenDialog(HWND dialog, UINT menu_bar);
