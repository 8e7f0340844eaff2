// Whether a file may have changed since it was last read, answered from one inotify
// descriptor of the process (read without blocking) instead of a stat or readlink on every
// call: the clock and the device's properties are asked for many times a second.
#pragma once

#include <cstddef>
#include <filesystem>

namespace corv {

// A file named once, so that asking about it again costs no path work. The same path
// always gives the same token; tokens stay valid for the life of the process.
using WatchedFile = size_t;
WatchedFile watched_file(const std::filesystem::path& file);

// True when the file may have changed (written, replaced, removed, made) since the last
// question about it, and on the first question; the caller then reads the file. The
// file's folder is watched from the first question on. Always true where the folder
// cannot be watched (it does not exist yet, or the host has no inotify left), so callers
// stay correct. One asker per file: a question takes the news for everyone. Any thread.
bool file_may_have_changed(WatchedFile file);
bool file_may_have_changed(const std::filesystem::path& file);

// The same question answered from what inotify had said at the last question about any
// file, without reading it again: for a caller that asked about another file a moment
// ago and wants both answers from one read.
bool file_may_have_changed_without_reading(WatchedFile file);

}  // namespace corv
