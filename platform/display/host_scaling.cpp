/*
 * Computes the enlargement and centring of the device's screen in the host window, and a table for
 * dimming channel values.
 */
#include "display/host_scaling.h"

#include <algorithm>
#include <cmath>

namespace corv::display {

int largest_whole_factor(SIZE host, SIZE screen) {
  if (screen.cx <= 0 || screen.cy <= 0) return 1;
  // The tighter direction decides: a 240 x 320 screen in 1000 x 700 gives min(4, 2) = 2.
  return std::max<int>(1, std::min(host.cx / screen.cx, host.cy / screen.cy));
}

HostPlacement place_in_host(SIZE host, SIZE screen) {
  HostPlacement placement;
  placement.factor = largest_whole_factor(host, screen);
  // That example gives left 260 and top 30; a host too small gives 0.
  placement.left = std::max<int>(0, (host.cx - screen.cx * placement.factor) / 2);
  placement.top = std::max<int>(0, (host.cy - screen.cy * placement.factor) / 2);
  return placement;
}

std::array<uint8_t, 256> brightness_table(double brightness) {
  brightness = std::clamp(brightness, 0.0, 1.0);
  std::array<uint8_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    table[value] = static_cast<uint8_t>(std::lround(value * brightness));
  }
  return table;
}

}  // namespace corv::display
