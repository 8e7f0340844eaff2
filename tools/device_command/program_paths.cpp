#include "tools/device_command/program_paths.h"

#include "corv/registry.h"
#include "corv/shell.h"

namespace corv::device_command {

// The install folder as the programs find it: the install record, else the fallback.
std::u16string install_folder() {
  std::u16string folder = u"\\IPSM\\Program Files\\Corvane";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\Security\\AppInstall\\Marlstone Corvane", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return folder;
  }
  WCHAR value[MAX_PATH] = {};
  DWORD size = sizeof(value) - sizeof(WCHAR);  // keeps a terminator after whatever is read
  if (RegQueryValueExW(key, u"InstallDir", nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                       &size) == ERROR_SUCCESS &&
      value[0] != 0) {
    folder = value;
  }
  RegCloseKey(key);
  return folder;
}

// The application-data folder as the programs find it: the shell's, else the fallback.
std::u16string application_data_folder() {
  std::u16string folder = u"\\IPSM\\Application Data";
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list))) return folder;
  WCHAR path[MAX_PATH] = {};
  if (SHGetPathFromIDListW(list, path)) folder = path;
  IMalloc* allocator = nullptr;
  if (SUCCEEDED(SHGetMalloc(&allocator))) {
    allocator->Free(list);
    allocator->Release();
  }
  return folder;
}

}  // namespace corv::device_command
