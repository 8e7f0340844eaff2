// Drawing steps that several controls share.
#include "controls/controls.h"
#include "corv/gdi.h"

namespace corv::controls {

// Fills rectangles and one-pixel frames in a solid colour, with a brush that lives only for the
// call.
void fill_colour(HDC context, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(context, &rect, brush);
  DeleteObject(brush);
}

void draw_frame(HDC context, const RECT& rect, COLORREF colour) {
  // Right and bottom are exclusive, so the last row starts at bottom - 1 and the frame stays
  // inside the rectangle.
  const RECT edges[] = {{rect.left, rect.top, rect.right, rect.top + 1},
                        {rect.left, rect.bottom - 1, rect.right, rect.bottom},
                        {rect.left, rect.top, rect.left + 1, rect.bottom},
                        {rect.right - 1, rect.top, rect.right, rect.bottom}};
  for (const RECT& edge : edges) fill_colour(context, edge, colour);
}

}  // namespace corv::controls
