// Process-wide state of the main program, set at start-up.
#pragma once

#include "corv/window.h"

// The operating modes of the main window.
constexpr int ModeClock = 0;
constexpr int ModeSleep = 1;
constexpr int ModeCountdown = 2;

constexpr int ClassNameCapacity = 32;
constexpr UINT ClockTimerId = 5;
constexpr UINT ClockTimerPeriod = 1000;

extern BYTE IsOsVersion5;     // the soft-key flavour: the system's major version is 5
extern LONG ScreenClass;      // 0: 176x220; -1: wider than high; 1: the others
extern HINSTANCE ProgramInstance;
extern WCHAR MainClassName[ClassNameCapacity];
extern WCHAR MainWindowTitle[ClassNameCapacity];
extern HWND MainWindow;
extern HWND MenuBar;  // the main window's menu bar; null when it could not be made
extern BOOL ShuttingDown;
extern BOOL ReloadOnActivate;
extern BYTE AlarmRinging;
extern LONG OperatingMode;

// 0 for a 176x220 screen, -1 for one wider than high, 1 for every other; measured on the
// whole screen, not the window.
LONG GetScreenClass();
// True when the system's major version is exactly 5.
bool IsOsVersion5Test();
