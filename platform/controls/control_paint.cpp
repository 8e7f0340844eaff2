// What the device's controls share when they draw and tell their parent.
#include "controls/control_paint.h"

#include <algorithm>
#include <cmath>

#include "base/device.h"

namespace corv::controls {

// Holds the drawing and parent-messaging steps that controls call while painting or after a
// change. The fill functions each create a solid brush, use it and delete it before returning.
// Messages to the parent are sent, not posted, so its handler has finished when the call returns.
int scaled(int pixels_at_96_dpi) { return corv::scaled(pixels_at_96_dpi); }

void fill_colour(HDC context, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(context, &rect, brush);
  DeleteObject(brush);
}

void fill_frame(HDC context, const RECT& rect, COLORREF colour, int width) {
  HBRUSH brush = CreateSolidBrush(colour);
  RECT edges[] = {{rect.left, rect.top, rect.right, rect.top + width},
                  {rect.left, rect.bottom - width, rect.right, rect.bottom},
                  {rect.left, rect.top, rect.left + width, rect.bottom},
                  {rect.right - width, rect.top, rect.right, rect.bottom}};
  for (const RECT& edge : edges) FillRect(context, &edge, brush);
  DeleteObject(brush);
}

namespace {
constexpr COLORREF ScrollTrackColour = RGB(224, 224, 224);
constexpr COLORREF ScrollThumbColour = RGB(128, 128, 128);
constexpr int ScrollBarWidthAt96Dpi = 8;
constexpr int MinimumThumbAt96Dpi = 8;
}  // namespace

RECT row_scroll_bar(const RECT& client, bool shown) {
  if (!shown) return RECT{client.right, 0, client.right, 0};
  return RECT{client.right - scaled(ScrollBarWidthAt96Dpi), 0, client.right, client.bottom};
}

RECT row_scroll_thumb(const RECT& bar, int count, int visible, int top) {
  if (count == 0) return RECT{bar.left, 0, bar.left, 0};
  int height = bar.bottom - bar.top;
  int thumb = std::min(height, std::max(scaled(MinimumThumbAt96Dpi), height * visible / count));
  int max_top = std::max(0, count - visible);
  int thumb_top = max_top > 0 ? (height - thumb) * top / max_top : 0;
  return RECT{bar.left + 1, bar.top + thumb_top, bar.right - 1, bar.top + thumb_top + thumb};
}

void paint_row_scroll_bar(HDC context, const RECT& bar, const RECT& thumb) {
  fill_colour(context, bar, ScrollTrackColour);
  fill_colour(context, thumb, ScrollThumbColour);
}

void fill_disc(HDC context, const RECT& rect, COLORREF colour) {
  int side = std::min(rect.right - rect.left, rect.bottom - rect.top);
  if (side <= 0) return;
  int left = rect.left + (rect.right - rect.left - side) / 2;
  int top = rect.top + (rect.bottom - rect.top - side) / 2;
  HBRUSH brush = CreateSolidBrush(colour);
  // Each row spans the chord at its middle: twice the half-width of a circle of radius
  // side / 2 measured from the centre, rounded to whole pixels.
  double radius = side / 2.0;
  for (int row = 0; row < side; ++row) {
    double from_centre = row + 0.5 - radius;
    double half = std::sqrt(std::max(0.0, radius * radius - from_centre * from_centre));
    int inset = static_cast<int>(std::lround(radius - half));
    RECT span{left + inset, top + row, left + side - inset, top + row + 1};
    if (span.right > span.left) FillRect(context, &span, brush);
  }
  DeleteObject(brush);
}

// Drawn as rows (or columns) of growing length from the tip, so it stays crisp at any size.
void fill_arrow(HDC context, const RECT& rect, Arrow direction, COLORREF colour) {
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  bool across = direction == Arrow::left || direction == Arrow::right;
  // Half is a quarter of the usable extent and at least 1. An up arrow in a 20 by 20 box gives
  // min(20, 40) / 4 = 5, so six rows are drawn, 1 to 11 pixels wide.
  int half = std::max(1, (across ? std::min(height, width * 2) : std::min(width, height * 2)) / 4);
  int centre_x = rect.left + width / 2;
  int centre_y = rect.top + height / 2;
  HBRUSH brush = CreateSolidBrush(colour);
  for (int step = 0; step <= half; ++step) {
    RECT line{};
    if (across) {
      int x = direction == Arrow::left ? centre_x - half / 2 + step : centre_x + half / 2 - step;
      line = RECT{x, centre_y - step, x + 1, centre_y + step + 1};
    } else {
      // The tip starts half / 2 from the centre, which keeps the triangle roughly centred; with
      // half 5 the rows run from centre_y - 2 to centre_y + 3.
      int y = direction == Arrow::up ? centre_y - half / 2 + step : centre_y + half / 2 - step;
      line = RECT{centre_x - step, y, centre_x + step + 1, y + 1};
    }
    FillRect(context, &line, brush);
  }
  DeleteObject(brush);
}

SIZE text_size(HFONT font, const std::u16string& text, size_t count) {
  HDC context = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(context, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  SIZE size{};
  count = std::min(count, text.size());
  // With no characters to measure, the width stays 0 and the height comes from the font, so
  // callers can pass count 0 to get the line height.
  if (count == 0) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    size.cy = metrics.tmHeight;
  } else {
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(count), &size);
  }
  // The old font goes back before the context is deleted, so the caller's font is not left
  // selected in it.
  SelectObject(context, previous);
  DeleteDC(context);
  return size;
}

void notify_parent(HWND control, WORD code) {
  auto id = static_cast<WORD>(GetWindowLongW(control, GWL_ID));
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(id, code),
               reinterpret_cast<LPARAM>(control));
}

void fill_with_parent_colours(HWND control, HDC context, UINT colour_message, const RECT& rect) {
  // These defaults are set before the parent is asked, so colours it sets on the context while
  // handling the message win.
  SetTextColor(context, ControlTextColour);
  SetBkColor(context, RGB(255, 255, 255));
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(control), colour_message,
                                                     reinterpret_cast<WPARAM>(context),
                                                     reinterpret_cast<LPARAM>(control)));
  if (brush == nullptr) brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(context, &rect, brush);
}

}  // namespace corv::controls
