// Filling with brushes and outlining with pens.
#include <utility>

#include "gdi/gdi_objects.h"
#include "gdi/raster.h"

using namespace corv::gdi;

int FillRect(HDC context, const RECT* rect, HBRUSH brush) {
  DeviceContext* found = find_context(context);
  Target target;
  const Brush* fill_brush = find_brush(brush);
  // One error code covers a bad context, a null rectangle and an unknown brush. The brush is the
  // one passed in; the context's own brush plays no part.
  if (found == nullptr || rect == nullptr || fill_brush == nullptr || !target_of(*found, target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A hollow brush succeeds without painting, so no damage is reported either.
  if (fill_brush->hollow) return TRUE;
  RECT area = intersection(target.to_view(*rect), target.clip);
  fill(target.view, area, to_xrgb(fill_brush->colour));
  target.damage(area);
  return TRUE;
}

BOOL Rectangle(HDC context, int left, int top, int right, int bottom) {
  DeviceContext* found = find_context(context);
  Target target;
  if (found == nullptr || !target_of(*found, target)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The corners may come in any order; the edge arithmetic below needs left <= right and top <=
  // bottom.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const RECT outer = target.to_view(RECT{left, top, right, bottom});
  const bool outlined = found->pen != nullptr && !found->pen->hollow;
  // Without an outline the platform fills one pixel less to the right and below.
  RECT inside = outlined ? RECT{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1}
                         : RECT{outer.left, outer.top, outer.right - 1, outer.bottom - 1};
  // For 0, 0, 10, 10 the fill covers 1 to 8 inside an outline, and 0 to 8 without one.
  if (found->brush != nullptr && !found->brush->hollow) {
    fill(target.view, intersection(inside, target.clip), to_xrgb(found->brush->colour));
  }
  if (outlined) {
    const uint32_t colour = to_xrgb(found->pen->colour);
    // Four strips one pixel wide, all within outer. They overlap at the corners, which is harmless
    // in a single colour.
    const RECT edges[] = {
        {outer.left, outer.top, outer.right, outer.top + 1},
        {outer.left, outer.bottom - 1, outer.right, outer.bottom},
        {outer.left, outer.top, outer.left + 1, outer.bottom},
        {outer.right - 1, outer.top, outer.right, outer.bottom},
    };
    // Each edge is clipped by itself; clipping outer first would draw a false edge along the
    // clip's border.
    for (const RECT& edge : edges) fill(target.view, intersection(edge, target.clip), colour);
  }
  target.damage(intersection(outer, target.clip));
  return TRUE;
}
