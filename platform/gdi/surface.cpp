/*
 * Records which parts of a pixel buffer changed and keeps that record small. A changed rectangle
 * enters through Surface::add_damage, is clipped, goes to the callback and then into Damage, which
 * folds it into its neighbours; take_damage empties the list for the display. Resizing replaces
 * the pixel buffer, so row pointers and views obtained earlier must not be used afterwards.
 */
#include "gdi/surface.h"

#include <cstring>

namespace corv::gdi {
namespace {

int64_t area(const RECT& rect) {
  return is_empty(rect) ? 0 : int64_t{rect.right - rect.left} * (rect.bottom - rect.top);
}

bool contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Two rectangles are worth presenting as one when their bounding rectangle is hardly
// larger than the two together: they overlap or touch along a side.
bool worth_merging(const RECT& a, const RECT& b) {
  // Two 10 by 10 squares side by side merge, as 200 <= 100 + 100 - 0; touching only at a corner
  // they stay apart, as 400 > 200.
  RECT joined = bounding(a, b);
  return area(joined) <= area(a) + area(b) - area(intersection(a, b));
}

}  // namespace

void Damage::add(const RECT& rect) {
  if (is_empty(rect)) return;
  RECT pending = rect;
  // Merging may make the pending rectangle swallow or join others; repeat until stable.
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t index = 0; index < rectangles_.size(); ++index) {
      const RECT& existing = rectangles_[index];
      if (contains(existing, pending)) return;
      if (contains(pending, existing) || worth_merging(existing, pending)) {
        pending = bounding(existing, pending);
        // The erase invalidates existing and shifts later positions, so the scan starts again with
        // the grown rectangle. Each such round removes one entry, which ends the loop.
        rectangles_.erase(rectangles_.begin() + static_cast<ptrdiff_t>(index));
        merged = true;
        break;
      }
    }
  }
  rectangles_.push_back(pending);
  if (rectangles_.size() > MaxRectangles) {
    RECT all = bounds();
    rectangles_.assign(1, all);
  }
}

RECT Damage::bounds() const {
  RECT all{0, 0, 0, 0};
  for (const RECT& rect : rectangles_) all = bounding(all, rect);
  return all;
}

std::vector<RECT> Damage::take() {
  std::vector<RECT> taken;
  taken.swap(rectangles_);
  return taken;
}

// pixels_ is sized from the clamped members, so width_ and height_ must stay declared before it.
Surface::Surface(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(new uint32_t[static_cast<size_t>(width_) * height_]()) {}

uint32_t Surface::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return row(y)[x];
}

PixelView Surface::view() {
  return PixelView{reinterpret_cast<uint8_t*>(pixels_.get()), static_cast<ptrdiff_t>(width_) * 4,
                   width_, height_, PixelFormat::xrgb32};
}

void Surface::resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  std::unique_ptr<uint32_t[]> pixels(new uint32_t[static_cast<size_t>(width) * height]());
  const int kept_width = std::min(width, width_);
  const int kept_height = std::min(height, height_);
  for (int y = 0; y < kept_height; ++y) {
    std::memcpy(pixels.get() + static_cast<size_t>(y) * width, row(y),
                static_cast<size_t>(kept_width) * 4);
  }
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  // Old rectangles may lie outside the new size, so they give way to one covering everything.
  damage_.take();
  add_damage(RECT{0, 0, width_, height_});
}

void Surface::add_damage(const RECT& rect) {
  RECT clipped = intersection(rect, RECT{0, 0, width_, height_});
  if (is_empty(clipped)) return;
  // The callback runs before the rectangle is stored, so has_damage may still be false inside it.
  if (damage_callback_) damage_callback_(clipped);
  damage_.add(clipped);
}

}  // namespace corv::gdi
