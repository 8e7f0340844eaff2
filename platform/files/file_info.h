// What the device reports about a host file: its attribute bits and times.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string_view>

#include "corv/files.h"

namespace corv {

// FILE_ATTRIBUTE_DIRECTORY for folders; ARCHIVE for files, as files copied onto the
// device carry it; READONLY when the owner may not write a file; HIDDEN for dot names.
DWORD file_attributes(std::string_view host_name, const struct stat& info);
// A host time as a FILETIME (UTC, 100-nanosecond units since 1601).
FILETIME file_time_from(const timespec& time);
// The dwOID of a host file: a digest of which real file or folder it is (its host device
// and inode), the same for every path and link to it; two different ones rarely share one.
DWORD object_digest(const struct stat& info);
// The error for a host path that is not there: ERROR_FILE_NOT_FOUND when its folder
// exists, else ERROR_PATH_NOT_FOUND.
DWORD missing_file_error(const std::filesystem::path& host_path);

}  // namespace corv
