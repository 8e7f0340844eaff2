// Reading a screenshot of the device command (8-bit RGB PNG) to check its pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "corv/gdi.h"

namespace corv::testing {

struct Png {
  bool read = false;  // the file was a PNG; pixels are filled only for 8-bit RGB
  uint32_t width = 0;
  uint32_t height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  std::vector<uint8_t> pixels;  // RGB rows

  COLORREF at(int x, int y) const {
    const uint8_t* pixel = pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
    return RGB(pixel[0], pixel[1], pixel[2]);
  }
};

Png read_png(const std::filesystem::path& path);

}  // namespace corv::testing
