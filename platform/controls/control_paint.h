// What the device's controls share when they draw and tell their parent: sizes at the
// device's dots per inch, the selection colours, frames, text widths and WM_COMMAND
// notifications.
#pragma once

#include <string>

#include "corv/gdi.h"
#include "corv/window.h"

namespace corv::controls {

// The highlight of a selected entry or text: white on dark blue.
constexpr COLORREF HighlightColour = RGB(16, 40, 96);
constexpr COLORREF HighlightTextColour = RGB(255, 255, 255);
constexpr COLORREF ControlTextColour = RGB(0, 0, 0);
constexpr COLORREF DisabledTextColour = RGB(128, 128, 128);
constexpr COLORREF ControlFrameColour = RGB(0, 0, 0);

// Pixels at 96 dots per inch on the device's screen.
int scaled(int pixels_at_96_dpi);
void fill_colour(HDC context, const RECT& rect, COLORREF colour);
// A frame of a width just inside the rectangle.
void fill_frame(HDC context, const RECT& rect, COLORREF colour, int width);
// A solid disc inscribed in the rectangle's largest centred square, drawn row by row.
void fill_disc(HDC context, const RECT& rect, COLORREF colour);
// The thin vertical scroll bar of the list and tree views, at the client's right edge: an
// empty rectangle at that edge when there is none.
RECT row_scroll_bar(const RECT& client, bool shown);
// Its thumb stands on the bar as the visible rows from top stand among count rows.
RECT row_scroll_thumb(const RECT& bar, int count, int visible, int top);
void paint_row_scroll_bar(HDC context, const RECT& bar, const RECT& thumb);
// A small solid triangle pointing left, right, up or down, centred in the rectangle.
enum class Arrow { left, right, up, down };
void fill_arrow(HDC context, const RECT& rect, Arrow direction, COLORREF colour);
// Width and height of the first count characters of text in a font (null: the system font).
SIZE text_size(HFONT font, const std::u16string& text, size_t count);
// The parent's WM_COMMAND from a control: its id and the notification code.
void notify_parent(HWND control, WORD code);
// The parent's brush and colours for a control (WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX ...):
// fills the rectangle with it, or with white when the parent answers none.
void fill_with_parent_colours(HWND control, HDC context, UINT colour_message, const RECT& rect);

}  // namespace corv::controls
