#include "files/file_info.h"

namespace corv {
namespace {

// Seconds from 1 January 1601 to 1 January 1970.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr int64_t kNanosecondsPerFileTimeUnit = 100;

}  // namespace

DWORD file_attributes(std::string_view host_name, const struct stat& info) {
  DWORD attributes = 0;
  if (S_ISDIR(info.st_mode)) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else {
    attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if ((info.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  }
  if (!host_name.empty() && host_name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

FILETIME file_time_from(const timespec& time) {
  // One second and 250 ns after the start of 1970 gives 11644473601 * 10000000 + 2; the division
  // drops the odd 50 ns.
  int64_t units =
      (static_cast<int64_t>(time.tv_sec) + kSecondsFrom1601To1970) * kFileTimeUnitsPerSecond +
      time.tv_nsec / kNanosecondsPerFileTimeUnit;
  // A time before 1601 becomes zero; cast to unsigned it would wrap to a huge value.
  if (units < 0) units = 0;
  auto value = static_cast<uint64_t>(units);
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

DWORD object_digest(const struct stat& info) {
  uint64_t mixed =
      static_cast<uint64_t>(info.st_ino) ^ static_cast<uint64_t>(info.st_dev) * 0x9E3779B97F4A7C15u;
  mixed ^= mixed >> 33;
  mixed *= 0xFF51AFD7ED558CCDu;
  mixed ^= mixed >> 33;
  return static_cast<DWORD>(mixed ^ (mixed >> 32));
}

DWORD missing_file_error(const std::filesystem::path& host_path) {
  // Passing an error code keeps is_directory from throwing; a folder that cannot be examined gives
  // ERROR_PATH_NOT_FOUND.
  std::error_code error;
  return std::filesystem::is_directory(host_path.parent_path(), error) ? ERROR_FILE_NOT_FOUND
                                                                       : ERROR_PATH_NOT_FOUND;
}

}  // namespace corv
