/*
 * Unpacks the host icon's packed pixels into bytes and has write_png store them as a four-channel
 * file.
 */
#include <vector>

#include "display/host_icon.h"
#include "display/png_file.h"

namespace corv::display {

bool write_host_icon_png(const std::filesystem::path& path) {
  std::vector<uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(HostIconSide) * HostIconSide * 4);
  for (int at = 0; at < HostIconSide * HostIconSide; ++at) {
    uint32_t argb = HostIconPixels[at];
    // Red, green, blue, then alpha: 0x80112233 becomes 11 22 33 80.
    for (int shift : {16, 8, 0, 24}) pixels.push_back(static_cast<uint8_t>(argb >> shift));
  }
  return write_png(path, HostIconSide, HostIconSide, 4, pixels, 0644);
}

}  // namespace corv::display
