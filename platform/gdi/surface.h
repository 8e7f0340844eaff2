// Pixel buffers of the drawing layer, and the Surface a window's client area is.
//
// A PixelView is a window onto pixels someone else owns: a Surface, a compatible bitmap
// (32-bit xRGB, 0x00RRGGBB per pixel) or a program's DIB section (24-bit blue, green, red
// or 32-bit, rows padded to 4 bytes, possibly bottom-up: the view then starts at the
// last row in memory and its stride is negative).
//
// A Surface is what the display presents. Every drawing call through a context made by
// create_surface_dc reports the rectangle it changed; the Surface keeps those rectangles
// (merged, at most a few) until the display takes them, and also hands each one to an
// optional callback so the display can schedule a present. A second in which only the
// clock's colon blinks therefore damages only the colon's cell.
//
// Everything runs on the process's user-interface thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "corv/gdi.h"

namespace corv::gdi {

enum class PixelFormat : uint8_t {
  xrgb32,  // uint32_t 0x00RRGGBB (bytes blue, green, red, unused)
  bgr24,   // bytes blue, green, red
};

inline int bytes_per_pixel(PixelFormat format) { return format == PixelFormat::xrgb32 ? 4 : 3; }

struct PixelView {
  uint8_t* top = nullptr;  // the first byte of the top row
  ptrdiff_t stride = 0;    // bytes from one row to the row below it
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::xrgb32;

  uint8_t* row(int y) const { return top + y * stride; }
  RECT bounds() const { return RECT{0, 0, width, height}; }
};

// COLORREF 0x00BBGGRR to the xRGB of our pixels and back.
constexpr uint32_t to_xrgb(COLORREF colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
constexpr COLORREF to_colorref(uint32_t xrgb) { return to_xrgb(xrgb); }

// Rectangle helpers: left and top inclusive, right and bottom exclusive.
inline bool is_empty(const RECT& rect) {
  return rect.right <= rect.left || rect.bottom <= rect.top;
}
inline RECT intersection(const RECT& a, const RECT& b) {
  RECT result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  if (is_empty(result)) return RECT{0, 0, 0, 0};
  return result;
}
inline RECT bounding(const RECT& a, const RECT& b) {
  if (is_empty(a)) return b;
  if (is_empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}
inline RECT offset(const RECT& rect, int dx, int dy) {
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// Changed rectangles, merged where that costs little, so the display presents few.
class Damage {
 public:
  // More than this many separate rectangles collapse into their bounding rectangle.
  static constexpr size_t MaxRectangles = 16;

  void add(const RECT& rect);
  bool empty() const { return rectangles_.empty(); }
  const std::vector<RECT>& rectangles() const { return rectangles_; }
  RECT bounds() const;
  std::vector<RECT> take();

 private:
  std::vector<RECT> rectangles_;
};

class Surface {
 public:
  // Black.
  Surface(int width, int height);
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t* row(int y) { return pixels_.get() + static_cast<size_t>(y) * width_; }
  const uint32_t* row(int y) const { return pixels_.get() + static_cast<size_t>(y) * width_; }
  // 0x00RRGGBB; 0 outside.
  uint32_t pixel(int x, int y) const;
  PixelView view();

  // New size; the part that both sizes share keeps its pixels, the rest is black. The
  // whole surface counts as changed. Contexts drawing into it see the new size.
  void resize(int width, int height);

  // Called by the drawing calls with the rectangle they changed (clipped here to the
  // surface).
  void add_damage(const RECT& rect);
  bool has_damage() const { return !damage_.empty(); }
  const Damage& damage() const { return damage_; }
  // The changed rectangles since the last take, and forgets them.
  std::vector<RECT> take_damage() { return damage_.take(); }
  // Called with every rectangle added (before merging); null for none.
  void set_damage_callback(std::function<void(const RECT&)> callback) {
    damage_callback_ = std::move(callback);
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<uint32_t[]> pixels_;
  Damage damage_;
  std::function<void(const RECT&)> damage_callback_;
};

// A context drawing into the surface (the window system makes these for GetDC and
// BeginPaint). Without an area it draws into the whole surface, following its resizes.
// With an area, the area's top left is the context's (0, 0) and drawing is clipped to the
// area, so a child window's context draws into its part of its parent's surface. The
// surface must outlive the context; DeleteDC frees it.
HDC create_surface_dc(Surface* surface);
HDC create_surface_dc(Surface* surface, const RECT& area);
// Moves a surface context's area (a window moved or resized).
void set_surface_dc_area(HDC context, const RECT& area);
// Clips a surface context's drawing further to a rectangle in its own coordinates (the
// part of a window BeginPaint hands out); an empty rectangle draws nothing.
void set_surface_dc_clip(HDC context, const RECT& clip);
// The surface a context draws into, or null for a memory context or a bad handle.
Surface* surface_of(HDC context);

}  // namespace corv::gdi
