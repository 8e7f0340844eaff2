// Helpers of the drawing tests: a memory canvas, pixel checks and a BMP writer.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "corv/gdi.h"
#include "gdi/surface.h"

namespace corv::testing {

// A memory context with a compatible bitmap of its own, filled with one colour.
class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height, COLORREF background);
  ~MemoryCanvas();
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

void fill_surface(gdi::Surface& surface, COLORREF colour);
COLORREF surface_pixel(const gdi::Surface& surface, int x, int y);
// The smallest rectangle holding every pixel that differs from the background.
RECT ink_bounds(const gdi::Surface& surface, COLORREF background);

// A BMP file: bits_per_pixel 8 (with the given palette), 24 or 32; colour_at gives
// COLORREF values (or, for 8 bits, palette indexes).
std::vector<uint8_t> make_bmp(int width, int height, int bits_per_pixel, bool top_down,
                              const std::function<uint32_t(int x, int y)>& colour_at,
                              const std::vector<COLORREF>& palette = {});

}  // namespace corv::testing
