#include "display/changed_pixels.h"

#include <cstring>

namespace corv::display {

std::vector<RECT> copy_changed_pixels(gdi::Surface& target, const RECT& area,
                                      const gdi::Surface& source, int source_x, int source_y) {
  std::vector<RECT> changed;
  const int width = area.right - area.left;
  if (width <= 0 || area.bottom <= area.top) return changed;
  RECT band{0, 0, 0, 0};  // the run of changed rows being gathered; empty between runs
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* out = target.row(y) + area.left;
    const uint32_t* in = source.row(source_y + (y - area.top)) + source_x;
    int first = 0;
    while (first < width && out[first] == in[first]) ++first;
    if (first == width) {
      if (!gdi::is_empty(band)) changed.push_back(band);
      band = RECT{0, 0, 0, 0};
      continue;
    }
    int last = width - 1;
    while (out[last] == in[last]) --last;
    std::memcpy(out + first, in + first, static_cast<size_t>(last - first + 1) * sizeof *out);
    RECT row{area.left + first, y, area.left + last + 1, y + 1};
    band = gdi::bounding(band, row);
  }
  if (!gdi::is_empty(band)) changed.push_back(band);
  return changed;
}

}  // namespace corv::display
