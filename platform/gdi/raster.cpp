/*
 * Reads, writes, fills, inverts, combines, scales and blends pixels in 32-bit and 24-bit views.
 * Colours travel between the loops as 0x00RRGGBB whatever the storage, through the load and store
 * of two small format types. The larger operations pick the format once, through with_format or
 * with_formats, and run a loop compiled for it, while read_pixel and write_pixel decide for each
 * pixel. Nothing is kept between calls. The scaling and blending calls return a rectangle so that
 * the caller knows what may have changed.
 */
#include "gdi/raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace corv::gdi {
namespace {

// Loading clears the unused top byte, so colour comparisons and operations never see it; storing
// writes the word as given. memcpy is used because the bytes are not known to be aligned or to
// hold a uint32_t object.
struct Xrgb {
  static constexpr int bytes = 4;
  static uint32_t load(const uint8_t* pixel) {
    uint32_t value;
    std::memcpy(&value, pixel, 4);
    return value & 0x00FFFFFF;
  }
  static void store(uint8_t* pixel, uint32_t xrgb) { std::memcpy(pixel, &xrgb, 4); }
};

// Blue comes first in memory: 0x112233 is stored as 33 22 11. The top byte of the value is
// dropped.
struct Bgr {
  static constexpr int bytes = 3;
  static uint32_t load(const uint8_t* pixel) {
    return uint32_t{pixel[0]} | (uint32_t{pixel[1]} << 8) | (uint32_t{pixel[2]} << 16);
  }
  static void store(uint8_t* pixel, uint32_t xrgb) {
    pixel[0] = static_cast<uint8_t>(xrgb);
    pixel[1] = static_cast<uint8_t>(xrgb >> 8);
    pixel[2] = static_cast<uint8_t>(xrgb >> 16);
  }
};

// Calls body.template operator()<Format>() for the view's format.
template <typename Body>
void with_format(PixelFormat format, Body&& body) {
  // Any format other than xrgb32 is handled as three bytes a pixel, so a new format needs its own
  // branch here and in read_pixel and write_pixel.
  if (format == PixelFormat::xrgb32) {
    body.template operator()<Xrgb>();
  } else {
    body.template operator()<Bgr>();
  }
}

template <typename Body>
void with_formats(PixelFormat destination, PixelFormat source, Body&& body) {
  // Nesting the two choices yields four compiled loops, one for each pair, with the destination's
  // format as the first template argument.
  with_format(destination, [&]<typename D>() {
    with_format(source, [&]<typename S>() { body.template operator()<D, S>(); });
  });
}

uint32_t apply(Combine operation, uint32_t source, uint32_t destination) {
  switch (operation) {
    case Combine::copy:
      return source;
    case Combine::paint:
      return source | destination;
    case Combine::mask:
      return source & destination;
    case Combine::invert:
      return source ^ destination;
    case Combine::not_copy:
      // Loaded operands have a clear top byte and OR, AND and XOR keep it clear; NOT would set it,
      // hence the mask. 0x00FF0000 becomes 0x0000FFFF.
      return ~source & 0x00FFFFFF;
  }
  return source;
}

// Compares where the first rows start, so two views onto one buffer must share their top for
// combine to notice an overlap.
bool same_pixels(const PixelView& a, const PixelView& b) { return a.top == b.top; }

}  // namespace

// There is no bounds check: x and y must lie inside the view. The result has a clear top byte and
// can be compared directly with a key.
uint32_t read_pixel(const PixelView& view, int x, int y) {
  const uint8_t* pixel = view.row(y) + x * bytes_per_pixel(view.format);
  return view.format == PixelFormat::xrgb32 ? Xrgb::load(pixel) : Bgr::load(pixel);
}

void write_pixel(const PixelView& view, int x, int y, uint32_t xrgb) {
  uint8_t* pixel = view.row(y) + x * bytes_per_pixel(view.format);
  if (view.format == PixelFormat::xrgb32) {
    Xrgb::store(pixel, xrgb);
  } else {
    Bgr::store(pixel, xrgb);
  }
}

void fill(const PixelView& view, const RECT& rect, uint32_t xrgb) {
  if (is_empty(rect)) return;
  with_format(view.format, [&]<typename F>() {
    for (int y = rect.top; y < rect.bottom; ++y) {
      // Columns are turned into bytes by the format's size, so column 5 starts at byte 15 in a
      // 24-bit row and at byte 20 in a 32-bit one.
      uint8_t* pixel = view.row(y) + rect.left * F::bytes;
      for (int x = rect.left; x < rect.right; ++x, pixel += F::bytes) F::store(pixel, xrgb);
    }
  });
}

void invert(const PixelView& view, const RECT& rect) {
  if (is_empty(rect)) return;
  with_format(view.format, [&]<typename F>() {
    for (int y = rect.top; y < rect.bottom; ++y) {
      uint8_t* pixel = view.row(y) + rect.left * F::bytes;
      for (int x = rect.left; x < rect.right; ++x, pixel += F::bytes) {
        // Inverting the same rectangle again restores its colours: 0x102030 becomes 0xEFDFCF and
        // then 0x102030.
        F::store(pixel, ~F::load(pixel) & 0x00FFFFFF);
      }
    }
  });
}

void combine(const PixelView& destination, int x, int y, const PixelView& source, int source_x,
             int source_y, int width, int height, Combine operation) {
  if (width <= 0 || height <= 0) return;
  const bool overlapping = same_pixels(destination, source);
  // Within one buffer, rows are walked away from the overlap.
  const bool upwards = overlapping && y > source_y;
  if (operation == Combine::copy && destination.format == source.format) {
    const size_t row_bytes = static_cast<size_t>(width) * bytes_per_pixel(source.format);
    for (int step = 0; step < height; ++step) {
      int row = upwards ? height - 1 - step : step;
      // memmove rather than memcpy, because with y equal to source_y the two spans may overlap
      // within one row.
      std::memmove(destination.row(y + row) + x * bytes_per_pixel(destination.format),
                   source.row(source_y + row) + source_x * bytes_per_pixel(source.format),
                   row_bytes);
    }
    return;
  }
  // Reached within one buffer when the operation is not a plain same-format copy. Writing in place
  // could change source pixels that are still to be read.
  if (overlapping) {
    // Per-pixel operations within one buffer read a copy of the source first.
    std::vector<uint32_t> copy(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        copy[static_cast<size_t>(row) * width + column] =
            read_pixel(source, source_x + column, source_y + row);
      }
    }
    PixelView copied{reinterpret_cast<uint8_t*>(copy.data()), static_cast<ptrdiff_t>(width) * 4,
                     width, height, PixelFormat::xrgb32};
    // The copy has its own buffer, so this second call sees no overlap and goes straight to the
    // loop below. The copied view is good only while the vector lives.
    combine(destination, x, y, copied, 0, 0, width, height, operation);
    return;
  }
  with_formats(destination.format, source.format, [&]<typename D, typename S>() {
    for (int row = 0; row < height; ++row) {
      uint8_t* out = destination.row(y + row) + x * D::bytes;
      const uint8_t* in = source.row(source_y + row) + source_x * S::bytes;
      for (int column = 0; column < width; ++column, out += D::bytes, in += S::bytes) {
        // A plain copy between formats skips loading the destination, whose old colour does not
        // matter.
        D::store(out, operation == Combine::copy ? S::load(in)
                                                 : apply(operation, S::load(in), D::load(out)));
      }
    }
  });
}

void copy_transparent(const PixelView& destination, int x, int y, const PixelView& source,
                      int source_x, int source_y, int width, int height, uint32_t key) {
  if (width <= 0 || height <= 0) return;
  with_formats(destination.format, source.format, [&]<typename D, typename S>() {
    for (int row = 0; row < height; ++row) {
      uint8_t* out = destination.row(y + row) + x * D::bytes;
      const uint8_t* in = source.row(source_y + row) + source_x * S::bytes;
      for (int column = 0; column < width; ++column, out += D::bytes, in += S::bytes) {
        uint32_t pixel = S::load(in);
        // The loaded pixel has a clear top byte, so a key with anything in that byte would match
        // nothing.
        if (pixel != key) D::store(out, pixel);
      }
    }
  });
}

RECT stretch(const PixelView& destination, const RECT& destination_rect, const RECT& clip,
             const PixelView& source, const RECT& source_rect, const RECT& source_bounds,
             Combine operation, const uint32_t* key) {
  // 64-bit sizes make the products below 64-bit as well: 200,001 x 20,000 is already too large for
  // an int.
  const int64_t width = destination_rect.right - destination_rect.left;
  const int64_t height = destination_rect.bottom - destination_rect.top;
  const int64_t source_width = source_rect.right - source_rect.left;
  const int64_t source_height = source_rect.bottom - source_rect.top;
  RECT drawn = intersection(destination_rect, clip);
  // A drawn rectangle that is not empty also means the destination has a positive width and
  // height, so the divisions below never divide by zero.
  if (is_empty(drawn) || source_width <= 0 || source_height <= 0) return RECT{0, 0, 0, 0};
  // Each destination pixel takes the source pixel under its centre.
  auto source_column = [&](int x) {
    return source_rect.left +
           static_cast<int>(((x - destination_rect.left) * 2 + 1) * source_width / (2 * width));
  };
  auto source_row = [&](int y) {
    return source_rect.top +
           static_cast<int>(((y - destination_rect.top) * 2 + 1) * source_height / (2 * height));
  };
  // The column mapping is the same for every row, so its divisions are done once.
  std::vector<int> columns(static_cast<size_t>(drawn.right - drawn.left));
  for (int x = drawn.left; x < drawn.right; ++x) columns[x - drawn.left] = source_column(x);
  // The box starts inside out, with left at the drawn right edge and right at the left, so the
  // first pixel written sets all four sides and no pixel at all leaves it empty.
  int left = drawn.right, top = drawn.bottom, right = drawn.left, bottom = drawn.top;
  with_formats(destination.format, source.format, [&]<typename D, typename S>() {
    for (int y = drawn.top; y < drawn.bottom; ++y) {
      const int from_row = source_row(y);
      // source_rect may reach outside the source; rows and columns beyond source_bounds are
      // skipped before they are read, and the destination keeps its pixels there.
      if (from_row < source_bounds.top || from_row >= source_bounds.bottom) continue;
      const uint8_t* in_row = source.row(from_row);
      uint8_t* out_row = destination.row(y);
      for (int x = drawn.left; x < drawn.right; ++x) {
        const int from_column = columns[x - drawn.left];
        if (from_column < source_bounds.left || from_column >= source_bounds.right) continue;
        uint32_t pixel = S::load(in_row + from_column * S::bytes);
        // The key is tested on the source colour, before the operation changes it.
        if (key != nullptr && pixel == *key) continue;
        uint8_t* out = out_row + x * D::bytes;
        D::store(out, operation == Combine::copy ? pixel : apply(operation, pixel, D::load(out)));
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
    }
  });
  return is_empty(RECT{left, top, right, bottom}) ? RECT{0, 0, 0, 0}
                                                  : RECT{left, top, right, bottom};
}

RECT blend_mask(const PixelView& destination, int x, int y, const uint8_t* coverage, int width,
                int height, const RECT& clip, uint32_t xrgb) {
  RECT drawn = intersection(RECT{x, y, x + width, y + height}, clip);
  if (is_empty(drawn)) return drawn;
  const uint32_t red = (xrgb >> 16) & 0xFF;
  const uint32_t green = (xrgb >> 8) & 0xFF;
  const uint32_t blue = xrgb & 0xFF;
  // Adding 127 rounds to the nearest value: 200 under 100 at alpha 64 is 44,600 / 255, or 174.9,
  // and gives 175 where plain division would give 174. The largest sum, 65,152, still gives 255.
  auto mix = [](uint32_t under, uint32_t over, uint32_t alpha) {
    return (under * (255 - alpha) + over * alpha + 127) / 255;
  };
  with_format(destination.format, [&]<typename F>() {
    for (int row = drawn.top; row < drawn.bottom; ++row) {
      // Mask rows are width bytes with no padding, counted from y and not from the clip: with y at
      // 10 and drawing from 12, the first row used is 2.
      const uint8_t* mask = coverage + static_cast<size_t>(row - y) * width;
      uint8_t* out = destination.row(row) + drawn.left * F::bytes;
      for (int column = drawn.left; column < drawn.right; ++column, out += F::bytes) {
        const uint32_t alpha = mask[column - x];
        // Coverage 0 and 255 would come out of mix as the old and the new colour unchanged, so
        // both skip the arithmetic.
        if (alpha == 0) continue;
        if (alpha == 255) {
          F::store(out, xrgb);
          continue;
        }
        const uint32_t under = F::load(out);
        F::store(out, (mix((under >> 16) & 0xFF, red, alpha) << 16) |
                          (mix((under >> 8) & 0xFF, green, alpha) << 8) |
                          mix(under & 0xFF, blue, alpha));
      }
    }
  });
  // This is the clipped mask rectangle, including pixels whose coverage was 0.
  return drawn;
}

}  // namespace corv::gdi
