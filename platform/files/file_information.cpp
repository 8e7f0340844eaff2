// GetFileInformationByHandle: what an open file or folder is, and which one it is. The
// volume serial number and the file index together name one real file or folder of the
// host, whatever path or link reached it.
#include <sys/stat.h>

#include "files/file_info.h"
#include "files/file_object.h"

BOOL GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) {
  using namespace corv;
  auto file = find_handle_as<FileObject>(handle);
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  struct stat info {};
  if (information == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (::fstat(file->descriptor(), &info) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  *information = BY_HANDLE_FILE_INFORMATION{};
  information->dwFileAttributes = file_attributes({}, info);
  information->ftCreationTime = file_time_from(info.st_mtim);
  information->ftLastAccessTime = file_time_from(info.st_atim);
  information->ftLastWriteTime = file_time_from(info.st_mtim);
  // The host's device numbers fit in the low 32 bits for every major below 4096 and minor
  // below 2^20; the high half is folded in for the rest.
  auto device = static_cast<uint64_t>(info.st_dev);
  information->dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
  if (S_ISREG(info.st_mode)) {
    auto size = static_cast<uint64_t>(info.st_size);
    information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    information->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  information->nNumberOfLinks = static_cast<DWORD>(info.st_nlink);
  auto index = static_cast<uint64_t>(info.st_ino);
  information->nFileIndexHigh = static_cast<DWORD>(index >> 32);
  information->nFileIndexLow = static_cast<DWORD>(index & 0xFFFFFFFFu);
  information->dwOID = object_digest(info);
  return TRUE;
}
