/*
 * Defines the globals the shell shares, and the two start-up probes whose results WinMain stores
 * in IsOsVersion5 and ScreenClass.
 */
#include "app/shell/program_state.h"

#include "corv/power.h"

BYTE IsOsVersion5 = 0;
LONG ScreenClass = 1;
HINSTANCE ProgramInstance = nullptr;
WCHAR MainClassName[ClassNameCapacity];
WCHAR MainWindowTitle[ClassNameCapacity];
HWND MainWindow = nullptr;
HWND MenuBar = nullptr;
BOOL ShuttingDown = FALSE;
BOOL ReloadOnActivate = FALSE;
BYTE AlarmRinging = 0;
LONG OperatingMode = ModeClock;

LONG GetScreenClass() {
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  // Tested before the general rule, since 176x220 is higher than wide and would otherwise get 1.
  if (width == 176 && height == 220) return 0;
  if (width > height) return -1;
  return 1;
}

bool IsOsVersion5Test() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) return false;
  return version.dwMajorVersion == 5;
}
