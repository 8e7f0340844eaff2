// How the device's screen sits in the host window: enlarged by a whole factor with
// nearest-neighbour pixels, so digits stay crisp, centred, with black around it
// (letterboxed) where the host window is larger; and dimmed by the device's brightness.
#pragma once

#include <array>
#include <cstdint>

#include "corv/gdi.h"

namespace corv::display {

// The largest whole factor by which the screen fits into the host area; 1 when even the
// screen itself does not fit.
int largest_whole_factor(SIZE host, SIZE screen);

struct HostPlacement {
  int factor = 1;  // host pixels per device pixel, each way
  int left = 0;    // where the device's (0, 0) lands, in host pixels
  int top = 0;
};
// The screen at the largest whole factor that fits, centred in the host window.
HostPlacement place_in_host(SIZE host, SIZE screen);

// Each channel value (0 to 255) times the brightness (0.1 to 1.0), rounded.
std::array<uint8_t, 256> brightness_table(double brightness);

}  // namespace corv::display
