/*
 * Prepares canvases, surfaces and BMP bytes for the drawing tests and reads the results back. A
 * canvas keeps its bitmap selected into its memory context for its whole life, so the context can
 * be drawn on or read at once. The surface helpers bypass the contexts and convert between
 * COLORREF and the surface's own pixel format; ink_bounds scans through surface_pixel. make_bmp
 * builds a complete file in memory, writing its header fields through the little-endian put16 and
 * put32.
 */
#include "platform/gdi/gdi_fixture.h"

#include <algorithm>

namespace corv::testing {
namespace {

void put16(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int index = 0; index < 4; ++index)
    bytes[offset + index] = static_cast<uint8_t>(value >> (8 * index));
}

}  // namespace

MemoryCanvas::MemoryCanvas(int width, int height, COLORREF background) {
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateCompatibleBitmap(dc_, width, height);
  // FillRect paints the selected bitmap, so the selection comes before it; the displaced object is
  // kept for the destructor.
  previous_ = SelectObject(dc_, bitmap_);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all{0, 0, width, height};
  FillRect(dc_, &all, brush);
  DeleteObject(brush);
}

MemoryCanvas::~MemoryCanvas() {
  // A bitmap must not be deleted while it is selected, so the previous object goes back first.
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void fill_surface(gdi::Surface& surface, COLORREF colour) {
  for (int y = 0; y < surface.height(); ++y) {
    std::fill_n(surface.row(y), surface.width(), gdi::to_xrgb(colour));
  }
  // The returned list is dropped, so a test that follows sees only the damage of its own drawing.
  surface.take_damage();
}

COLORREF surface_pixel(const gdi::Surface& surface, int x, int y) {
  return gdi::to_colorref(surface.pixel(x, y));
}

RECT ink_bounds(const gdi::Surface& surface, COLORREF background) {
  // Starts inverted so that the first differing pixel sets all four edges. If none differs it
  // stays so: 200 x 60 gives left 200 and right 0.
  RECT bounds{surface.width(), surface.height(), 0, 0};
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      if (surface_pixel(surface, x, y) == background) continue;
      bounds.left = std::min<LONG>(bounds.left, x);
      bounds.top = std::min<LONG>(bounds.top, y);
      bounds.right = std::max<LONG>(bounds.right, x + 1);
      bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
    }
  }
  return bounds;
}

std::vector<uint8_t> make_bmp(int width, int height, int bits_per_pixel, bool top_down,
                              const std::function<uint32_t(int x, int y)>& colour_at,
                              const std::vector<COLORREF>& palette) {
  // Rows are padded to whole 32-bit words: 29 pixels of 24 bits are 696 bits, so 22 words or 88
  // bytes.
  const size_t row_bytes = static_cast<size_t>((width * bits_per_pixel + 31) / 32 * 4);
  const size_t palette_bytes = bits_per_pixel == 8 ? palette.size() * 4 : 0;
  const size_t pixel_offset = 14 + 40 + palette_bytes;
  std::vector<uint8_t> bytes(pixel_offset + row_bytes * height);
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  put32(bytes, 10, static_cast<uint32_t>(pixel_offset));
  put32(bytes, 14, 40);
  put32(bytes, 18, static_cast<uint32_t>(width));
  put32(bytes, 22, static_cast<uint32_t>(top_down ? -height : height));
  put16(bytes, 26, 1);
  put16(bytes, 28, static_cast<uint32_t>(bits_per_pixel));
  put32(bytes, 46, static_cast<uint32_t>(bits_per_pixel == 8 ? palette.size() : 0));
  for (size_t index = 0; bits_per_pixel == 8 && index < palette.size(); ++index) {
    uint8_t* entry = &bytes[14 + 40 + index * 4];
    entry[0] = GetBValue(palette[index]);
    entry[1] = GetGValue(palette[index]);
    entry[2] = GetRValue(palette[index]);
  }
  for (int y = 0; y < height; ++y) {
    // A bottom-up file stores the last row first: with height 3, picture row 0 becomes stored row
    // 2.
    const int stored = top_down ? y : height - 1 - y;
    uint8_t* row = &bytes[pixel_offset + stored * row_bytes];
    for (int x = 0; x < width; ++x) {
      const uint32_t value = colour_at(x, y);
      if (bits_per_pixel == 8) {
        row[x] = static_cast<uint8_t>(value);
        continue;
      }
      uint8_t* pixel = row + x * (bits_per_pixel / 8);
      pixel[0] = GetBValue(value);
      pixel[1] = GetGValue(value);
      pixel[2] = GetRValue(value);
    }
  }
  return bytes;
}

}  // namespace corv::testing
