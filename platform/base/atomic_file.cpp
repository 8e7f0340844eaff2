#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corv {
namespace {

bool write_all(int file, std::string_view content) {
  while (!content.empty()) {
    ssize_t written = ::write(file, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    content.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool fail(std::string* error, int number) {
  if (error != nullptr) *error = std::strerror(number);
  errno = number;
  return false;
}

}  // namespace

bool replace_file_atomically(const std::filesystem::path& path, std::string_view content,
                             std::string* error) {
  std::filesystem::path temporary = path;
  temporary += ".new." + std::to_string(::getpid());
  // A file left by an earlier crash of this very pid goes first; O_EXCL with O_NOFOLLOW then
  // makes sure we write into a file we made, never through a planted link.
  ::unlink(temporary.c_str());
  int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return fail(error, errno);
  bool ok = write_all(file, content) && ::fsync(file) == 0;
  int number = errno;
  if (::close(file) != 0 && ok) {
    ok = false;
    number = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    number = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return fail(error, number);
  }
  // The rename lives in the folder: flush it too. A folder that cannot be flushed (some
  // file systems refuse) still holds the new file, so this is not a failure.
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

}  // namespace corv
