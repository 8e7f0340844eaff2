// The main window: its class, its creation and its window procedure.
#pragma once

#include "corv/window.h"

bool RegisterMainClass(HINSTANCE instance);
bool CreateMainWindow(HINSTANCE instance);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// WM_CLOSE's and the exit command's way out, once: the timer and the sleep player stop,
// the text lines and the window go.
void RunClosePath(HWND window);
