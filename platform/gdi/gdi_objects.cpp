// The handle tables, the stock objects and the calls every kind of object shares.
#include "gdi/gdi_objects.h"

#include <array>
#include <cstring>
#include <unordered_map>

#include "gdi/font_face.h"

namespace corv::gdi {
namespace {

// Each map owns its entries through unique_ptr, so a raw pointer from find_context or find_object
// survives rehashing and stays good until that entry is erased.
struct Tables {
  std::unordered_map<uintptr_t, std::unique_ptr<GdiObject>> objects;
  std::unordered_map<uintptr_t, std::unique_ptr<DeviceContext>> contexts;
  // Serials start high so that no handle looks like a small number (a system colour
  // index, a stock object index) or null.
  uintptr_t next_handle = 0x10000;
};

// Never destroyed: contexts and fonts may be used by other objects' destructors at exit.
Tables& tables() {
  static auto* instance = new Tables();
  return *instance;
}

// Sizes the cache in stock(), so an index that make_stock handles must not lie above SYSTEM_FONT.
constexpr int StockCount = SYSTEM_FONT + 1;

// Builds and registers a new object on each call; stock() keeps the handle so that an index gets
// one object. An index without a case gives null.
HGDIOBJ make_stock(int index) {
  std::unique_ptr<GdiObject> object;
  auto brush = [](bool hollow, COLORREF colour) {
    auto made = std::make_unique<Brush>();
    made->hollow = hollow;
    made->colour = colour;
    return made;
  };
  auto pen = [](bool hollow, COLORREF colour) {
    auto made = std::make_unique<Pen>();
    made->hollow = hollow;
    made->colour = colour;
    return made;
  };
  switch (index) {
    case WHITE_BRUSH:
      object = brush(false, RGB(255, 255, 255));
      break;
    case LTGRAY_BRUSH:
      object = brush(false, RGB(192, 192, 192));
      break;
    case GRAY_BRUSH:
      object = brush(false, RGB(128, 128, 128));
      break;
    case DKGRAY_BRUSH:
      object = brush(false, RGB(64, 64, 64));
      break;
    case BLACK_BRUSH:
      object = brush(false, RGB(0, 0, 0));
      break;
    case NULL_BRUSH:
      object = brush(true, 0);
      break;
    case WHITE_PEN:
      object = pen(false, RGB(255, 255, 255));
      break;
    case BLACK_PEN:
      object = pen(false, RGB(0, 0, 0));
      break;
    case NULL_PEN:
      object = pen(true, 0);
      break;
    case SYSTEM_FONT: {
      auto font = std::make_unique<Font>();
      // A negative lfHeight asks for the em height, where a positive one would ask for the whole
      // cell.
      font->description.lfHeight = -system_font_em();
      font->description.lfWeight = FW_NORMAL;
      const char16_t face[] = u"Tahoma";
      // sizeof counts the terminator, so seven char16_t units are copied: six letters and the
      // zero.
      std::memcpy(font->description.lfFaceName, face, sizeof face);
      // The face is looked up from the description, so this must follow the height, weight and
      // name.
      font->face = face_for(font->description);
      object = std::move(font);
      break;
    }
    default:
      return nullptr;
  }
  // The flag makes DeleteObject leave the object alone, which is what lets stock() and the
  // contexts hold on to it.
  object->stock = true;
  return add_object(std::move(object));
}

// The 1 x 1 bitmap a memory context draws into before a bitmap is selected.
Bitmap* stock_bitmap() {
  // Made on the first call and shared by memory contexts. The stock flag exempts it from the rule
  // in SelectObject that a bitmap serves one context at a time.
  static Bitmap* bitmap = [] {
    Bitmap* made = make_bitmap(1, 1);
    made->stock = true;
    return made;
  }();
  return bitmap;
}

// The range is tested before the array is touched. Objects are made on first request, and an index
// inside the range that names none stays null and is simply tried again.
HGDIOBJ stock(int index) {
  static std::array<HGDIOBJ, StockCount> made{};
  if (index < 0 || index >= StockCount) return nullptr;
  if (made[index] == nullptr) made[index] = make_stock(index);
  return made[index];
}

HGDIOBJ handle_of(const GdiObject* object) {
  return object == nullptr ? nullptr : reinterpret_cast<HGDIOBJ>(object->handle);
}

// Puts object into the slot, keeping the selection counts right, and returns what was
// there.
template <typename T>
HGDIOBJ swap_selection(T*& slot, T* object) {
  T* previous = slot;
  slot = object;
  // Counting up before counting down keeps an object that replaces itself from passing through
  // zero: 1, 2, 1. The object must not be null, while the slot may be, as in a context still being
  // made.
  ++object->selections;
  if (previous != nullptr) --previous->selections;
  return handle_of(previous);
}

}  // namespace

DeviceContext* find_context(HDC context) {
  auto& contexts = tables().contexts;
  auto found = contexts.find(reinterpret_cast<uintptr_t>(context));
  return found == contexts.end() ? nullptr : found->second.get();
}

GdiObject* find_object(HGDIOBJ object) {
  auto& objects = tables().objects;
  auto found = objects.find(reinterpret_cast<uintptr_t>(object));
  return found == objects.end() ? nullptr : found->second.get();
}

HGDIOBJ add_object(std::unique_ptr<GdiObject> object) {
  Tables& all = tables();
  uintptr_t handle = all.next_handle++;
  // The handle is stored in the object before ownership moves into the table, because the pointer
  // is empty afterwards. handle_of and DeleteObject rely on this copy.
  object->handle = handle;
  all.objects.emplace(handle, std::move(object));
  return reinterpret_cast<HGDIOBJ>(handle);
}

HDC add_context(std::unique_ptr<DeviceContext> context) {
  Tables& all = tables();
  uintptr_t handle = all.next_handle++;
  context->handle = handle;
  all.contexts.emplace(handle, std::move(context));
  return reinterpret_cast<HDC>(handle);
}

// The defaults go in through swap_selection so that they are counted like later selections, which
// DeleteDC then takes back. The context has no handle until it is passed to add_context.
std::unique_ptr<DeviceContext> make_context() {
  auto context = std::make_unique<DeviceContext>();
  swap_selection(context->bitmap, stock_bitmap());
  swap_selection(context->brush, find_brush(stock(WHITE_BRUSH)));
  swap_selection(context->pen, find_object_of<Pen>(stock(BLACK_PEN), ObjectKind::pen));
  swap_selection(context->font, stock_system_font());
  return context;
}

Bitmap* make_bitmap(int width, int height) {
  if (width <= 0 || height <= 0 || width > MaxBitmapSide || height > MaxBitmapSide) {
    return nullptr;
  }
  // The vector starts zeroed, which is black. The sides are checked first because a negative one
  // would turn into a huge size_t here; the largest bitmap is 16384 x 16384 x 4 bytes, or 1 GiB.
  return make_bitmap(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height));
}

Bitmap* make_bitmap(int width, int height, std::vector<uint32_t> pixels) {
  // The pixel count must match exactly, since the view built below trusts width and height and
  // knows nothing of the vector's length.
  if (width <= 0 || height <= 0 || width > MaxBitmapSide || height > MaxBitmapSide ||
      pixels.size() != static_cast<size_t>(width) * height) {
    return nullptr;
  }
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->xrgb_pixels = std::move(pixels);
  bitmap->row_bytes = static_cast<ptrdiff_t>(width) * 4;
  // The view points into the bitmap's own vector, so it is taken after the move, and the vector
  // must not be resized later.
  bitmap->view = PixelView{reinterpret_cast<uint8_t*>(bitmap->xrgb_pixels.data()),
                           bitmap->row_bytes, width, height, PixelFormat::xrgb32};
  // add_object takes the unique_ptr, so the plain pointer is saved first. The table owns the
  // bitmap from then on.
  Bitmap* result = bitmap.get();
  add_object(std::move(bitmap));
  return result;
}

bool target_of(const DeviceContext& context, Target& target) {
  if (context.surface != nullptr) {
    target.view = context.surface->view();
    // The surface is asked for its view on each call, so a whole-surface context follows its
    // present size. Otherwise the area is cut to the view: columns 10 to 60 in a view 50 wide
    // leave 10 to 50.
    target.clip = context.whole_surface ? target.view.bounds()
                                        : intersection(context.area, target.view.bounds());
    target.origin_x = context.area.left;
    target.origin_y = context.area.top;
    target.surface = context.surface;
    // to_view uses the origin, so this must come after origin_x and origin_y are set. With the
    // area's left at 20, a limit starting at 5 starts at 25 in the view.
    if (context.clip_limited) {
      target.clip = intersection(target.clip, target.to_view(context.clip_limit));
    }
    return target.view.top != nullptr;
  }
  if (context.bitmap == nullptr) return false;
  // A memory context keeps origin 0, 0 and a null surface, so its coordinates are the bitmap's and
  // damage does nothing.
  target = target_of(*context.bitmap);
  return true;
}

Target target_of(const Bitmap& bitmap) {
  Target target;
  target.view = bitmap.view;
  target.clip = bitmap.view.bounds();
  return target;
}

Font* stock_system_font() { return find_object_of<Font>(stock(SYSTEM_FONT), ObjectKind::font); }

}  // namespace corv::gdi

using namespace corv::gdi;

HGDIOBJ GetStockObject(int index) { return stock(index); }

// Returns the handle that was selected before, so the caller can put it back, or null when nothing
// was changed.
HGDIOBJ SelectObject(HDC context, HGDIOBJ object) {
  DeviceContext* target = find_context(context);
  GdiObject* selected = find_object(object);
  if (target == nullptr || selected == nullptr) return nullptr;
  switch (selected->kind) {
    case ObjectKind::bitmap: {
      // Only memory contexts take bitmaps, and a bitmap draws for one context at a time.
      auto* bitmap = static_cast<Bitmap*>(selected);
      if (target->surface != nullptr) return nullptr;
      // The context's own bitmap already has a selection count of 1 and would be refused by the
      // next test, so reselecting it is answered here.
      if (bitmap == target->bitmap) return object;
      if (!bitmap->stock && bitmap->selections > 0) return nullptr;
      return swap_selection(target->bitmap, bitmap);
    }
    case ObjectKind::brush:
      return swap_selection(target->brush, static_cast<Brush*>(selected));
    case ObjectKind::pen:
      return swap_selection(target->pen, static_cast<Pen*>(selected));
    case ObjectKind::font:
      return swap_selection(target->font, static_cast<Font*>(selected));
  }
  return nullptr;
}

// A stock object reports success but stays. A selected object is refused until another takes its
// place or its context is deleted, because contexts hold plain pointers to it.
BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* found = find_object(object);
  if (found == nullptr) return FALSE;
  if (found->stock) return TRUE;
  if (found->selections > 0) return FALSE;
  tables().objects.erase(found->handle);
  return TRUE;
}

BOOL DeleteDC(HDC context) {
  DeviceContext* found = find_context(context);
  if (found == nullptr) return FALSE;
  for (GdiObject* selected :
       std::initializer_list<GdiObject*>{found->bitmap, found->brush, found->pen, found->font}) {
    // Destroying a context does not touch these counts, so they are given back before the erase; a
    // bitmap goes from 1 to 0 and can then be deleted or selected elsewhere.
    if (selected != nullptr) --selected->selections;
  }
  tables().contexts.erase(found->handle);
  return TRUE;
}

// A null buffer asks for the size needed, and a buffer too small gets 0 and no partial record.
// Brushes and pens are not described and give 0.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  GdiObject* found = find_object(object);
  if (found == nullptr) return 0;
  switch (found->kind) {
    case ObjectKind::bitmap: {
      if (buffer == nullptr) return sizeof(BITMAP);
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      const auto* bitmap = static_cast<const Bitmap*>(found);
      BITMAP record{};
      record.bmWidth = bitmap->view.width;
      record.bmHeight = bitmap->view.height;
      record.bmWidthBytes = static_cast<LONG>(bitmap->row_bytes);
      record.bmPlanes = 1;
      record.bmBitsPixel = static_cast<WORD>(bitmap->bits_per_pixel);
      // Only a DIB section exposes its bits; other bitmaps report null here.
      record.bmBits = bitmap->dib ? bitmap->dib_bytes.get() : nullptr;
      std::memcpy(buffer, &record, sizeof record);
      return sizeof(BITMAP);
    }
    case ObjectKind::font: {
      if (buffer == nullptr) return sizeof(LOGFONTW);
      if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
      std::memcpy(buffer, &static_cast<const Font*>(found)->description, sizeof(LOGFONTW));
      return sizeof(LOGFONTW);
    }
    case ObjectKind::brush:
    case ObjectKind::pen:
      return 0;
  }
  return 0;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto brush = std::make_unique<Brush>();
  // Keeps the three colour bytes and drops the top one, so 0x01123456 is stored as 0x00123456.
  brush->colour = colour & 0x00FFFFFF;
  return static_cast<HBRUSH>(add_object(std::move(brush)));
}

HPEN CreatePen(int style, int /*width: always one pixel*/, COLORREF colour) {
  if (style != PS_SOLID && style != PS_NULL) return nullptr;
  auto pen = std::make_unique<Pen>();
  // A null pen is a real object with hollow set, so it can be selected and counted like a solid
  // one.
  pen->hollow = style == PS_NULL;
  pen->colour = colour & 0x00FFFFFF;
  return static_cast<HPEN>(add_object(std::move(pen)));
}
