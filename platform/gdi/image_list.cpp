// Image lists: pictures of one size, cut from bitmaps, kept with their masks and drawn
// into contexts by number.
#include <map>
#include <memory>
#include <vector>

#include "corv/controls.h"
#include "gdi/gdi_objects.h"
#include "gdi/raster.h"

namespace {

using namespace corv::gdi;

struct ImageList {
  int width = 0;  // of every image, pixels
  int height = 0;
  bool masked = false;           // ILC_MASK: pixels outside the mask are not drawn
  int count = 0;                 // images held
  std::vector<uint32_t> pixels;  // xRGB, image after image, each row by row from the top
  std::vector<uint8_t> shown;    // with ILC_MASK, 1 for each pixel that is drawn
};

// Handles are serial numbers that are never reused, so a list destroyed twice (by its
// list view and by the program) or a stale handle names nothing.
struct ImageListTable {
  std::map<uintptr_t, std::unique_ptr<ImageList>> lists;
  uintptr_t next = 1;
};

ImageListTable& image_lists() {
  static auto* table = new ImageListTable;
  return *table;
}

ImageList* find_list(HIMAGELIST list) {
  auto found = image_lists().lists.find(reinterpret_cast<uintptr_t>(list));
  return found != image_lists().lists.end() ? found->second.get() : nullptr;
}

// Appends the images a bitmap holds side by side (its width divided by the list's image
// width, the rest dropped); is_shown tells for each pixel of the bitmap whether it is drawn.
template <typename IsShown>
int add_images(HIMAGELIST handle, HBITMAP image, IsShown is_shown) {
  ImageList* list = find_list(handle);
  Bitmap* bitmap = find_bitmap(image);
  if (list == nullptr || bitmap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  const PixelView& view = bitmap->view;
  int added = view.width / list->width;
  if (added <= 0) return -1;
  int first = list->count;
  for (int index = 0; index < added; ++index) {
    for (int y = 0; y < list->height; ++y) {
      for (int x = 0; x < list->width; ++x) {
        int source_x = index * list->width + x;
        bool inside = y < view.height;
        list->pixels.push_back(inside ? read_pixel(view, source_x, y) : 0);
        if (list->masked) list->shown.push_back(inside && is_shown(source_x, y) ? 1 : 0);
      }
    }
  }
  list->count += added;
  return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int /*initial*/, int /*grow*/) {
  if (width <= 0 || height <= 0 || width > MaxBitmapSide || height > MaxBitmapSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto list = std::make_unique<ImageList>();
  list->width = width;
  list->height = height;
  list->masked = (flags & ILC_MASK) != 0;
  ImageListTable& table = image_lists();
  uintptr_t handle = table.next++;
  table.lists[handle] = std::move(list);
  return reinterpret_cast<HIMAGELIST>(handle);
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  return image_lists().lists.erase(reinterpret_cast<uintptr_t>(list)) != 0 ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  ImageList* found = find_list(list);
  return found != nullptr ? found->count : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height) {
  ImageList* found = find_list(list);
  if (found == nullptr || width == nullptr || height == nullptr) return FALSE;
  *width = found->width;
  *height = found->height;
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  Bitmap* mask_bitmap = mask != nullptr ? find_bitmap(mask) : nullptr;
  if (mask != nullptr && mask_bitmap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  // The mask's white (any colour but black) marks what is not drawn.
  return add_images(list, image, [&](int x, int y) {
    if (mask_bitmap == nullptr) return true;
    const PixelView& view = mask_bitmap->view;
    return x >= view.width || y >= view.height || (read_pixel(view, x, y) & 0xFFFFFF) == 0;
  });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_colour) {
  Bitmap* bitmap = find_bitmap(image);
  if (bitmap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  uint32_t key = mask_colour == CLR_DEFAULT ? read_pixel(bitmap->view, 0, 0) : to_xrgb(mask_colour);
  return add_images(list, image,
                    [&](int x, int y) { return read_pixel(bitmap->view, x, y) != key; });
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC context, int x, int y, UINT /*style*/) {
  ImageList* found = find_list(list);
  DeviceContext* destination = find_context(context);
  Target target;
  if (found == nullptr || destination == nullptr || !target_of(*destination, target) || index < 0 ||
      index >= found->count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECT rect = target.to_view(RECT{x, y, x + found->width, y + found->height});
  const RECT area = intersection(rect, target.clip);
  const size_t first = static_cast<size_t>(index) * found->width * found->height;
  for (int view_y = area.top; view_y < area.bottom; ++view_y) {
    for (int view_x = area.left; view_x < area.right; ++view_x) {
      size_t at = first + static_cast<size_t>(view_y - rect.top) * found->width +
                  static_cast<size_t>(view_x - rect.left);
      if (found->masked && found->shown[at] == 0) continue;
      write_pixel(target.view, view_x, view_y, found->pixels[at]);
    }
  }
  target.damage(area);
  return TRUE;
}
