// The window messages the three programs send one another, and the names by which they
// find one another's windows.
#pragma once

#include "corv/window.h"

constexpr UINT WM_ALARM_EVENT = 0x8001;  // wParam: the AlarmEventId
constexpr UINT WM_LAUNCH_MAIN = 0x8002;
constexpr UINT WM_SILENCE_ON = 0x8004;
constexpr UINT WM_SILENCE_OFF = 0x8005;
constexpr UINT WM_RELOAD_ALARMS = 0x8006;
constexpr UINT WM_CHIME_CHANGED = 0x8007;

// Class name and title of the main window and of the resident manager's window.
constexpr WCHAR MainWindowName[] = u"Corvane";
constexpr WCHAR ManagerWindowName[] = u"Corvmgr";
