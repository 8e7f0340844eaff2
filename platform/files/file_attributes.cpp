// GetFileAttributesW: what the device reports about one path.
#include <sys/stat.h>

#include "base/unicode.h"
#include "files/device_path.h"
#include "files/file_info.h"

DWORD GetFileAttributesW(LPCWSTR path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD error = ERROR_SUCCESS;
  auto host = corv::host_path_for(std::u16string_view(path, corv::text_length(path)), &error);
  if (!host) {
    SetLastError(error);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat info {};
  // stat follows links, so a link reports its target's attributes and one that leads nowhere
  // counts as missing. Whatever makes stat fail, the caller gets one of the two not-found errors.
  if (::stat(host->c_str(), &info) != 0) {
    SetLastError(corv::missing_file_error(*host));
    return INVALID_FILE_ATTRIBUTES;
  }
  return corv::file_attributes(host->filename().string(), info);
}
