// Bitmaps, DIB sections and the calls that copy pixels between contexts.
#include <cstdlib>

#include "gdi/gdi_objects.h"
#include "gdi/raster.h"

using namespace corv::gdi;

namespace {

// Row size of a DIB section is a multiple of this many bytes; the row computation counts in bits,
// hence its factors of 8. A 5-pixel row at 24 bits gives (120 + 31) / 32 * 4 = 16 bytes, 15 of
// them pixels.
constexpr int DibRowAlignment = 4;

// Sets the last error itself, both for an unknown context and for one that yields no target, so
// callers only return their own failure value. Success also means find_context works for this
// handle, which destination_only relies on.
bool destination_of(HDC context, Target& target) {
  DeviceContext* found = find_context(context);
  if (found == nullptr || !target_of(*found, target)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return true;
}

// A context or, where the call allows it, a bitmap used as a source.
bool source_of(HANDLE source, bool bitmap_allowed, Target& target) {
  // A handle that names a context is settled here: it is not tried as a bitmap, even when
  // target_of fails for it.
  if (DeviceContext* context = find_context(static_cast<HDC>(source))) {
    return target_of(*context, target);
  }
  if (bitmap_allowed) {
    if (Bitmap* bitmap = find_bitmap(source)) {
      target = target_of(*bitmap);
      return true;
    }
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

// On false, operation is left unassigned, so callers must return before using it. Codes such as
// BLACKNESS or PATCOPY are refused here, which is why destination_only has to run first.
bool combine_of(DWORD rop, Combine& operation) {
  switch (rop) {
    case SRCCOPY:
      operation = Combine::copy;
      return true;
    case SRCPAINT:
      operation = Combine::paint;
      return true;
    case SRCAND:
      operation = Combine::mask;
      return true;
    case SRCINVERT:
      operation = Combine::invert;
      return true;
    case NOTSRCCOPY:
      operation = Combine::not_copy;
      return true;
    default:
      return false;
  }
}

// The operations that need no source: TRUE when rop was one of them (and was done).
bool destination_only(HDC context, const Target& target, const RECT& rect, DWORD rop) {
  RECT area = intersection(rect, target.clip);
  switch (rop) {
    case BLACKNESS:
      fill(target.view, area, 0x000000);
      break;
    case WHITENESS:
      fill(target.view, area, 0xFFFFFF);
      break;
    case DSTINVERT:
      invert(target.view, area);
      break;
    case PATCOPY: {
      // Dereferenced without a test because callers have already resolved the same context through
      // destination_of.
      const Brush* brush = find_context(context)->brush;
      // With no brush or a hollow one nothing is painted or damaged, yet the operation counts as
      // done, so the blit succeeds.
      if (brush == nullptr || brush->hollow) return true;
      fill(target.view, area, to_xrgb(brush->colour));
      break;
    }
    default:
      // Nothing has been drawn at this point; the caller goes on to combine_of and the source.
      return false;
  }
  target.damage(area);
  return true;
}

// Copies the destination rectangle's worth of pixels from the source position (both in
// their views' coordinates), leaving out what lies outside either clip.
void copy_one_to_one(const Target& destination, const RECT& rect, const Target& source,
                     int source_x, int source_y, const uint32_t* key, Combine operation) {
  // The shift turns a destination coordinate into a source one. With rect.left 10 and source_x 3
  // it is -7; if the destination clip starts at 12, the copy starts at 12 and reads from source
  // column 5.
  const int shift_x = source_x - rect.left;
  const int shift_y = source_y - rect.top;
  RECT area = intersection(rect, destination.clip);
  // The source clip is moved into destination coordinates by the opposite shift, so a single
  // rectangle satisfies both clips and the source is not read outside its own.
  area = intersection(area, offset(source.clip, -shift_x, -shift_y));
  if (is_empty(area)) return;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  // With a key the operation is not used; TransparentImage, the caller that passes one, gives
  // Combine::copy.
  if (key != nullptr) {
    copy_transparent(destination.view, area.left, area.top, source.view, area.left + shift_x,
                     area.top + shift_y, width, height, *key);
  } else {
    combine(destination.view, area.left, area.top, source.view, area.left + shift_x,
            area.top + shift_y, width, height, operation);
  }
  destination.damage(area);
}

void copy_scaled(const Target& destination, const RECT& rect, const Target& source,
                 const RECT& source_rect, const uint32_t* key, Combine operation) {
  // Clipping is left to stretch, and the damage is the rectangle it returns rather than the whole
  // of rect.
  RECT drawn = stretch(destination.view, rect, destination.clip, source.view, source_rect,
                       source.clip, operation, key);
  destination.damage(drawn);
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC context, int width, int height) {
  // A null context is accepted. A given one is only checked for validity and has no influence on
  // the bitmap made.
  if (context != nullptr && find_context(context) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Bitmap* bitmap = make_bitmap(width, height);
  if (bitmap == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return reinterpret_cast<HBITMAP>(bitmap->handle);
}

HBITMAP CreateDIBSection(HDC context, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD /*offset: sections are not supported*/) {
  // Cleared before any check, so every failure below leaves the caller with a null pointer rather
  // than an old one.
  if (bits != nullptr) *bits = nullptr;
  if (context != nullptr && find_context(context) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const int bit_count = header.biBitCount;
  const int width = header.biWidth;
  // INT32_MIN has no positive counterpart, so std::abs could not represent the result; turning it
  // into 0 lets the range check below reject it.
  const int height = header.biHeight == INT32_MIN ? 0 : std::abs(header.biHeight);
  // Only uncompressed 24 and 32-bit sections pass. The limits on both sides also bound the row and
  // buffer sizes computed from them.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB ||
      (bit_count != 24 && bit_count != 32) || width <= 0 || height <= 0 || width > MaxBitmapSide ||
      height > MaxBitmapSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Rows are padded to 4 bytes whatever biSizeImage says (it may count unpadded rows).
  const ptrdiff_t row_bytes =
      (static_cast<ptrdiff_t>(width) * bit_count + DibRowAlignment * 8 - 1) /
      (DibRowAlignment * 8) * DibRowAlignment;
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->dib = true;
  bitmap->bits_per_pixel = bit_count;
  bitmap->row_bytes = row_bytes;
  // The trailing parentheses zero the buffer, so a new section starts out black instead of holding
  // leftover memory.
  bitmap->dib_bytes.reset(new uint8_t[static_cast<size_t>(row_bytes) * height]());
  const PixelFormat format = bit_count == 24 ? PixelFormat::bgr24 : PixelFormat::xrgb32;
  // A negative height means the first row in memory is the top one. For a positive height of 3
  // with 16-byte rows, the view starts at byte 32 and steps by -16, so row 0 is still the top of
  // the picture.
  if (header.biHeight < 0) {
    bitmap->view = PixelView{bitmap->dib_bytes.get(), row_bytes, width, height, format};
  } else {
    // Bottom-up: the top row is the last one in memory.
    bitmap->view = PixelView{bitmap->dib_bytes.get() + (height - 1) * row_bytes, -row_bytes, width,
                             height, format};
  }
  // The caller gets the start of the memory, which for a bottom-up section is the bottom row, not
  // where the view begins. The bitmap holds this storage, so the pointer is good only as long as
  // the bitmap exists.
  if (bits != nullptr) *bits = bitmap->dib_bytes.get();
  return static_cast<HBITMAP>(add_object(std::move(bitmap)));
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int source_x,
            int source_y, DWORD rop) {
  Target to;
  if (!destination_of(destination, to)) return FALSE;
  // An empty or negative size succeeds without drawing, before the operation code or the source
  // has been looked at.
  if (width <= 0 || height <= 0) return TRUE;
  const RECT rect = to.to_view(RECT{x, y, x + width, y + height});
  // Comes before the source is resolved, so a fill or an inversion works with a null source.
  if (destination_only(destination, to, rect, rop)) return TRUE;
  Combine operation;
  if (!combine_of(rop, operation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Target from;
  // Bitmap handles are refused as a source here; only TransparentImage allows them.
  if (!source_of(source, false, from)) return FALSE;
  copy_one_to_one(to, rect, from, source_x + from.origin_x, source_y + from.origin_y, nullptr,
                  operation);
  return TRUE;
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int source_x,
                int source_y, int source_width, int source_height, DWORD rop) {
  // Equal sizes need no scaling and take the one-to-one copy, where BitBlt does all the checking.
  if (width == source_width && height == source_height) {
    return BitBlt(destination, x, y, width, height, source, source_x, source_y, rop);
  }
  Target to;
  if (!destination_of(destination, to)) return FALSE;
  if (width <= 0 || height <= 0 || source_width <= 0 || source_height <= 0) return TRUE;
  const RECT rect = to.to_view(RECT{x, y, x + width, y + height});
  if (destination_only(destination, to, rect, rop)) return TRUE;
  Combine operation;
  if (!combine_of(rop, operation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Target from;
  if (!source_of(source, false, from)) return FALSE;
  // Both rectangles are converted to view coordinates by their own target, since the two contexts
  // can have different origins.
  copy_scaled(
      to, rect, from,
      from.to_view(RECT{source_x, source_y, source_x + source_width, source_y + source_height}),
      nullptr, operation);
  return TRUE;
}

BOOL TransparentImage(HDC destination, LONG x, LONG y, LONG width, LONG height, HANDLE source,
                      LONG source_x, LONG source_y, LONG source_width, LONG source_height,
                      COLORREF transparent) {
  Target to;
  if (!destination_of(destination, to)) return FALSE;
  Target from;
  // Resolved before the size test, unlike in BitBlt, so an invalid source fails even when there is
  // nothing to draw.
  if (!source_of(source, true, from)) return FALSE;
  if (width <= 0 || height <= 0 || source_width <= 0 || source_height <= 0) return TRUE;
  // Converted once from COLORREF order to the pixel order that the raster calls work in.
  const uint32_t key = to_xrgb(transparent);
  const RECT rect = to.to_view(RECT{x, y, x + width, y + height});
  if (width == source_width && height == source_height) {
    copy_one_to_one(to, rect, from, source_x + from.origin_x, source_y + from.origin_y, &key,
                    Combine::copy);
  } else {
    copy_scaled(
        to, rect, from,
        from.to_view(RECT{source_x, source_y, source_x + source_width, source_y + source_height}),
        &key, Combine::copy);
  }
  return TRUE;
}

COLORREF GetPixel(HDC context, int x, int y) {
  Target target;
  if (!destination_of(context, target)) return CLR_INVALID;
  const int view_x = x + target.origin_x;
  const int view_y = y + target.origin_y;
  // The clip's right and bottom are exclusive. With an origin of 5 and a clip ending at 8, x = 2
  // is the last column that can be read; x = 3 gives CLR_INVALID.
  if (view_x < target.clip.left || view_x >= target.clip.right || view_y < target.clip.top ||
      view_y >= target.clip.bottom) {
    return CLR_INVALID;
  }
  return to_colorref(read_pixel(target.view, view_x, view_y));
}

COLORREF SetPixel(HDC context, int x, int y, COLORREF colour) {
  Target target;
  if (!destination_of(context, target)) return CLR_INVALID;
  const int view_x = x + target.origin_x;
  const int view_y = y + target.origin_y;
  if (view_x < target.clip.left || view_x >= target.clip.right || view_y < target.clip.top ||
      view_y >= target.clip.bottom) {
    return CLR_INVALID;
  }
  write_pixel(target.view, view_x, view_y, to_xrgb(colour));
  // A one-pixel rectangle, because the right and bottom edges are exclusive.
  target.damage(RECT{view_x, view_y, view_x + 1, view_y + 1});
  // Returns the requested colour without its top byte; the pixel is not read back, so any change
  // made in storing it does not show.
  return colour & 0x00FFFFFF;
}
