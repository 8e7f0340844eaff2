// Replacing a device file so that it is either the old file or the new one, whole, even
// on a full disk or after a crash: the new text goes to a file beside it, which is written,
// flushed to the disk and renamed over the old one; then the folder itself is flushed so
// the rename survives a power loss.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corv {

// True when `path` now holds `content`. On failure the old file is untouched, the
// temporary file is gone, errno holds the cause and `error` (when given) says it as
// strerror text.
bool replace_file_atomically(const std::filesystem::path& path, std::string_view content,
                             std::string* error = nullptr);

}  // namespace corv
