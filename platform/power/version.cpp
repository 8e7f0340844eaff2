// The operating system's version record: the major version is the device's flavour.
#include <algorithm>

#include "base/device.h"
#include "corv/power.h"

namespace {

constexpr DWORD DeviceMinorVersion = 1;
// The device's own build; programs only read the major version.
constexpr DWORD DeviceBuildNumber = 1;

}  // namespace

BOOL GetVersionExW(OSVERSIONINFOW* information) {
  if (information == nullptr || information->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  information->dwMajorVersion = static_cast<DWORD>(corv::device_config().os_major_version);
  information->dwMinorVersion = DeviceMinorVersion;
  information->dwBuildNumber = DeviceBuildNumber;
  information->dwPlatformId = VER_PLATFORM_WIN32_CE;
  std::fill(std::begin(information->szCSDVersion), std::end(information->szCSDVersion), u'\0');
  return TRUE;
}
