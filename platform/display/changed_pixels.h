// Copying a window's picture onto the screen while finding which of the screen's pixels
// that changed, so the display presents those and not the whole rectangle drawn: a
// colon cell drawn again each second changes only its two dots.
#pragma once

#include <vector>

#include "gdi/surface.h"

namespace corv::display {

// Copies `area` (target coordinates) from `source`, whose pixel (source_x, source_y)
// lands on the area's top-left, onto `target`. Returns the parts of the area whose pixels
// differed: one rectangle for each run of changed rows, as wide as the changes in those
// rows. Both rectangles must lie inside their surfaces.
std::vector<RECT> copy_changed_pixels(gdi::Surface& target, const RECT& area,
                                      const gdi::Surface& source, int source_x, int source_y);

}  // namespace corv::display
