// Power of the device, its idle timer, and the operating system's version record.
#pragma once

#include "corv/types.h"

constexpr DWORD POWER_STATE_ON = 0x00010000;
constexpr DWORD POWER_STATE_OFF = 0x00020000;
constexpr DWORD POWER_STATE_IDLE = 0x00100000;
constexpr DWORD POWER_STATE_SUSPEND = 0x00200000;
constexpr DWORD POWER_STATE_RESET = 0x00800000;
constexpr DWORD POWER_FORCE = 0x00001000;

// Puts the device into a power state, by name (null: by the state flags). The device
// records it as power_state in device.conf ("on", "off", ...; written only when it changes)
// and logs "power.set". Returns ERROR_SUCCESS, ERROR_INVALID_PARAMETER when neither names a
// state, or ERROR_WRITE_FAULT when device.conf could not keep a new state.
DWORD SetSystemPowerState(LPCWSTR state_name, DWORD state, DWORD flags);

// Keeps the device from going idle (the screen from blanking) for a while. Logs
// "power.idle_reset" at most once a minute.
void SystemIdleTimerReset();

constexpr DWORD VER_PLATFORM_WIN32_CE = 3;

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;  // the caller sets sizeof(OSVERSIONINFOW)
  DWORD dwMajorVersion;       // device.conf os_major: 5 the soft-key flavour, 4 the older
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};

// FALSE (ERROR_INSUFFICIENT_BUFFER) when dwOSVersionInfoSize is smaller than the record.
BOOL GetVersionExW(OSVERSIONINFOW* information);
