// CreateFileW, ReadFile, GetFileSize: reading device files. The programs only read
// files (playlists, sounds); opening for writing or creating is refused with
// ERROR_ACCESS_DENIED.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/unicode.h"
#include "files/device_path.h"
#include "files/file_info.h"
#include "files/file_object.h"

namespace corv {
namespace {

HANDLE fail_open(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace
}  // namespace corv

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD /*share*/, void* /*security*/,
                   DWORD disposition, DWORD flags, HANDLE /*template_file*/) {
  using namespace corv;
  if (path == nullptr) return fail_open(ERROR_INVALID_PARAMETER);
  if ((access & GENERIC_WRITE) != 0 || disposition != OPEN_EXISTING) {
    return fail_open(ERROR_ACCESS_DENIED);
  }
  DWORD error = ERROR_SUCCESS;
  auto host = host_path_for(std::u16string_view(path, text_length(path)), &error);
  if (!host) return fail_open(error);
  if ((flags & FILE_FLAG_BACKUP_SEMANTICS) != 0) {
    // A folder or a file, to be asked about; links are followed, as everywhere.
    int descriptor = ::open(host->c_str(), O_PATH | O_CLOEXEC);
    if (descriptor < 0) return fail_open(missing_file_error(*host));
    return register_handle(std::make_shared<FileObject>(descriptor));
  }
  int descriptor = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return fail_open(errno == ENOENT || errno == ENOTDIR ? missing_file_error(*host)
                                                         : ERROR_ACCESS_DENIED);
  }
  auto file = std::make_shared<FileObject>(descriptor);
  // A folder cannot be opened as a file.
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    return fail_open(ERROR_ACCESS_DENIED);
  }
  return register_handle(std::move(file));
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD to_read, LPDWORD read, void* overlapped) {
  using namespace corv;
  if (read != nullptr) *read = 0;
  auto file = find_handle_as<FileObject>(handle);
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (overlapped != nullptr || (buffer == nullptr && to_read > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Read until the request is filled or the file ends; a short count means the end.
  DWORD total = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (total < to_read) {
    ssize_t got = ::read(file->descriptor(), bytes + total, to_read - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      if (read != nullptr) *read = total;
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    if (got == 0) break;
    total += static_cast<DWORD>(got);
  }
  if (read != nullptr) *read = total;
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD size_high) {
  using namespace corv;
  auto file = find_handle_as<FileObject>(handle);
  struct stat info {};
  if (file == nullptr || ::fstat(file->descriptor(), &info) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  auto size = static_cast<uint64_t>(info.st_size);
  if (size_high != nullptr) *size_high = static_cast<DWORD>(size >> 32);
  auto low = static_cast<DWORD>(size & 0xFFFFFFFFu);
  // As on the platform, a size whose low part is all ones is told apart from a failure
  // only by GetLastError.
  if (low == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
  return low;
}
