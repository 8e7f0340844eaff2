// The general settings dialog (template 133): 24-hour time, the internet time, the longest
// ring and the face colour. Ends with 1 (OK: the other members taken) or 2 (cancel). A
// colour picked in the colour dialog is taken and shown on the face at once, whichever way
// the dialog then ends.
#pragma once

#include "corv/window.h"

INT_PTR CALLBACK GeneralSettingsDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
