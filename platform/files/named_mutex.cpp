// CreateMutexW, ReleaseMutex and waiting on a mutex: named mutexes shared by the device's
// processes. Each name is a lock file in the device's run folder, held with flock, so the
// kernel releases a mutex whose owner dies and two devices never share one. Within a
// process each CreateMutexW opens the file anew: two handles of one process exclude each
// other as two processes would (the programs take a mutex once, around their start-up).
#include "files/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/device.h"
#include "base/unicode.h"
#include "corv/files.h"
#include "corv/process.h"
#include "files/handle_table.h"

namespace corv {
namespace {

namespace fs = std::filesystem;

// How often a timed wait tries the lock again.
constexpr auto kRetryPause = std::chrono::milliseconds(5);

// The lock file of a name: letters, digits, '.', '-' and '_' stand as they are, every other
// byte of its UTF-8 as %XX, so no name can reach outside the folder.
fs::path lock_file(std::u16string_view name) {
  std::string file;
  for (unsigned char byte : to_utf8(name)) {
    if (std::isalnum(byte) != 0 || byte == '.' || byte == '-' || byte == '_') {
      file += static_cast<char>(byte);
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      file += '%';
      file += kHex[byte >> 4];
      file += kHex[byte & 0xF];
    }
  }
  return device_run_folder() / "mutexes" / file;
}

}  // namespace

MutexObject::~MutexObject() {
  if (fd >= 0) ::close(fd);
}

}  // namespace corv

HANDLE CreateMutexW(void* /*attributes*/, BOOL initial_owner, LPCWSTR name) {
  using namespace corv;
  if (name == nullptr || name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ensure_device_folder();
  fs::path file = lock_file(name);
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  ::chmod(file.parent_path().c_str(), 0700);
  bool existed = fs::exists(file, error);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto mutex = std::make_shared<MutexObject>();
  mutex->fd = fd;
  HANDLE handle = register_handle(mutex);
  if (initial_owner && WaitForSingleObject(handle, INFINITE) != WAIT_OBJECT_0) {
    CloseHandle(handle);
    return nullptr;
  }
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
  using namespace corv;
  auto mutex = find_handle_as<MutexObject>(handle);
  if (mutex == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!mutex->owned) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  ::flock(mutex->fd, LOCK_UN);
  mutex->owned = false;
  return TRUE;
}

namespace corv {

DWORD wait_for_mutex(MutexObject& mutex, DWORD milliseconds) {
  if (mutex.owned) return WAIT_OBJECT_0;
  if (milliseconds == INFINITE) {
    int result;
    do {
      result = ::flock(mutex.fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return WAIT_FAILED;
    mutex.owned = true;
    return WAIT_OBJECT_0;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (::flock(mutex.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return WAIT_FAILED;
    if (std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(kRetryPause);
  }
  mutex.owned = true;
  return WAIT_OBJECT_0;
}

}  // namespace corv
