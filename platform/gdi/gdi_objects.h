// The drawing layer's objects and contexts behind the handles of corv/gdi.h.
//
// Handles are serial numbers that are never reused, so a stale handle names nothing
// rather than some newer object. One table holds the objects (bitmaps, brushes, pens,
// fonts), another the contexts; a handle names at most one entry of either, which is how
// TransparentImage tells a source context from a source bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "corv/gdi.h"
#include "gdi/surface.h"

namespace corv::gdi {

class FontFace;

enum class ObjectKind : uint8_t { bitmap, brush, pen, font };

struct GdiObject {
  explicit GdiObject(ObjectKind object_kind) : kind(object_kind) {}
  virtual ~GdiObject() = default;

  ObjectKind kind;
  uintptr_t handle = 0;
  bool stock = false;  // shared, never deleted
  int selections = 0;  // contexts it is selected into; it cannot be deleted meanwhile
};

struct Bitmap : GdiObject {
  Bitmap() : GdiObject(ObjectKind::bitmap) {}

  std::vector<uint32_t> xrgb_pixels;     // compatible and loaded bitmaps
  std::unique_ptr<uint8_t[]> dib_bytes;  // a DIB section's bits, which the program edits
  PixelView view;                        // onto whichever of the two it owns
  bool dib = false;
  int bits_per_pixel = 32;
  ptrdiff_t row_bytes = 0;  // bytes per row as stored, padding included
};

struct Brush : GdiObject {
  Brush() : GdiObject(ObjectKind::brush) {}
  bool hollow = false;
  COLORREF colour = 0;
};

struct Pen : GdiObject {
  Pen() : GdiObject(ObjectKind::pen) {}
  bool hollow = false;
  COLORREF colour = 0;
};

struct Font : GdiObject {
  Font() : GdiObject(ObjectKind::font) {}
  LOGFONTW description{};
  FontFace* face = nullptr;  // cached for the process's life
  bool underline = false;
  bool strike_out = false;
};

struct DeviceContext {
  uintptr_t handle = 0;
  Surface* surface = nullptr;  // a surface context's surface, else null
  RECT area{};                 // a surface context's part of the surface
  bool whole_surface = false;  // the area is the whole surface, whatever its size
  RECT clip_limit{};           // a surface context's further clip, in its own coordinates
  bool clip_limited = false;   // BeginPaint's context: clip_limit is the part to paint
  Bitmap* bitmap = nullptr;    // a memory context's target
  Brush* brush = nullptr;
  Pen* pen = nullptr;
  Font* font = nullptr;
  COLORREF text_colour = RGB(0, 0, 0);
  COLORREF background_colour = RGB(255, 255, 255);
  int background_mode = OPAQUE;
};

// Where a context's drawing lands: a view, the clip rectangle and the context's origin in
// the view's coordinates, and the surface to tell about changes.
struct Target {
  PixelView view;
  RECT clip{};
  int origin_x = 0;
  int origin_y = 0;
  Surface* surface = nullptr;

  // A rectangle in the context's coordinates, in the view's.
  RECT to_view(const RECT& rect) const { return offset(rect, origin_x, origin_y); }
  void damage(const RECT& rect) const {
    if (surface != nullptr && !is_empty(rect)) surface->add_damage(rect);
  }
};

// Null for a bad handle or one of another kind.
DeviceContext* find_context(HDC context);
GdiObject* find_object(HGDIOBJ object);
template <typename T>
T* find_object_of(HGDIOBJ object, ObjectKind kind) {
  GdiObject* found = find_object(object);
  return found != nullptr && found->kind == kind ? static_cast<T*>(found) : nullptr;
}
inline Bitmap* find_bitmap(HGDIOBJ object) {
  return find_object_of<Bitmap>(object, ObjectKind::bitmap);
}
inline Brush* find_brush(HGDIOBJ object) {
  return find_object_of<Brush>(object, ObjectKind::brush);
}

// Takes ownership and returns the new handle.
HGDIOBJ add_object(std::unique_ptr<GdiObject> object);
HDC add_context(std::unique_ptr<DeviceContext> context);
// A new context with the default objects selected (the stock 1 x 1 bitmap for a memory
// context, the white brush, the black pen, the system font).
std::unique_ptr<DeviceContext> make_context();
// A registered xRGB bitmap, black or with the given pixels (width x height of them, top row
// first); null when the size is not allowed.
Bitmap* make_bitmap(int width, int height);
Bitmap* make_bitmap(int width, int height, std::vector<uint32_t> pixels);
// Widths and heights up to this, so that row and buffer sizes never overflow.
constexpr int MaxBitmapSide = 16384;

// False for a context with nothing to draw into.
bool target_of(const DeviceContext& context, Target& target);
// The view and bounds of a bitmap used as a source.
Target target_of(const Bitmap& bitmap);

Font* stock_system_font();

}  // namespace corv::gdi
