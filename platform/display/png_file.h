// Writing PNG files: the screenshots (8-bit RGB) and the desktop entry's icon (RGBA).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace corv::display {

// pixels: rows from the top, channels (3: RGB, 4: RGBA) bytes per pixel. The file is made
// with the mode given and never through a symbolic link; false (and nothing left behind)
// on failure.
bool write_png(const std::filesystem::path& path, int width, int height, int channels,
               const std::vector<uint8_t>& pixels, mode_t mode);

}  // namespace corv::display
