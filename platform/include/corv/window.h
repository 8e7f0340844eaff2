// Windows, messages and message boxes of the device.
#pragma once

#include "corv/types.h"

struct HWND__;
using HWND = HWND__*;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Shows a message box and waits for its answer. With no screen to show it on, the box
// is written to the device log and answered OK at once, so no headless program hangs.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Brings a window to the front; a handle with its lowest bit set also brings the
// window's topmost owned window (an open dialog). FALSE when there is no such window.
BOOL SetForegroundWindow(HWND window);
