// Whether a file may have changed since it was last read, answered from one inotify
// descriptor of the process (read without blocking) instead of a stat or readlink on every
// call: the clock and the device's properties are asked for many times a second.
#pragma once

#include <filesystem>

namespace corv {

// True when `file` may have changed (written, replaced, removed, made) since the last call
// for it, and on the first call for it; the caller then reads the file. The file's folder
// is watched from the first call on. Always true where the folder cannot be watched (it
// does not exist yet, or the host has no inotify left), so callers stay correct. Any
// thread.
bool file_may_have_changed(const std::filesystem::path& file);

}  // namespace corv
