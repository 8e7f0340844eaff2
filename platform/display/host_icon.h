// The host window's icon, drawn by tools/bitmap_generator: a square of 0xAARRGGBB pixels,
// rows from the top. The SDL backend shows it on the window; `corv install` writes it as
// the desktop entry's icon.
#pragma once

#include <cstdint>
#include <filesystem>

namespace corv::display {

extern const int HostIconSide;
extern const uint32_t HostIconPixels[];

// The icon as a PNG file with its transparency (the desktop entry's icon), mode 0644.
bool write_host_icon_png(const std::filesystem::path& path);

}  // namespace corv::display
