// The chime dialog (template 199): the hourly chime on or off, its sound from the chooser,
// and a test that plays the sound once. Ends with 1 (OK: Chime taken) or 2 (cancel). A
// sound chosen with "Обзор" is ChimeSound at once, whichever way the dialog then ends; the
// caller registers or clears the chime and saves.
#pragma once

#include "corv/window.h"

INT_PTR CALLBACK ChimeDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
