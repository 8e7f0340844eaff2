// An open find of the device: the entries it matched when it started and the next to
// report. FindFirstFileW and FindFirstFlashCard make one; FindNextFileW, FindNextFlashCard
// and FindClose take either.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "corv/files.h"
#include "files/handle_table.h"

namespace corv {

struct FoundEntry {
  std::string host_name;       // the name reported, in its host spelling
  struct stat info;            // what the name leads to (links followed)
  DWORD extra_attributes = 0;  // attribute bits beyond those of the host file
};

class FindObject : public HandleObject {
 public:
  std::mutex mutex;  // guards next: threads may share a find handle
  std::vector<FoundEntry> entries;
  size_t next = 0;
};

// Registers a find over entries and reports the first into *found; INVALID_HANDLE_VALUE
// with ERROR_NO_MORE_FILES-style error when there is none (error given by the caller).
HANDLE start_find(std::vector<FoundEntry> entries, WIN32_FIND_DATAW* found, DWORD empty_error);
// Reports the next entry of a find; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL continue_find(HANDLE handle, WIN32_FIND_DATAW* found);

}  // namespace corv
