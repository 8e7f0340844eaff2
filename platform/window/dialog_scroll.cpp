// Dialogs taller than their window: the handheld's full-screen dialogs with WS_VSCROLL
// move their controls so that the focus control shows whole, and show where they are
// with a thin bar at the right edge.
#include <algorithm>

#include "base/device.h"
#include "window/dialog_manager.h"
#include "window/window_system.h"

namespace corv::window {
namespace {

constexpr int BarWidthAt96Dpi = 4;
constexpr int MarginAt96Dpi = 2;
constexpr COLORREF TrackColour = RGB(224, 224, 224);
constexpr COLORREF ThumbColour = RGB(96, 96, 96);

bool scrolls(const Window& dialog) { return (dialog.style & WS_VSCROLL) != 0; }

// How far down the controls reach when none is scrolled.
int content_height(const Window& dialog, int scroll) {
  int bottom = 0;
  for (HWND handle : dialog.children) {
    Window* child = find_window(handle);
    if (child != nullptr && (child->style & WS_VISIBLE) != 0)
      bottom = std::max<int>(bottom, child->rect.bottom + scroll);
  }
  return bottom;
}

// The highest top of the controls, as they are placed now.
LONG topmost_control(const Window& dialog) {
  LONG top = 0;
  bool any = false;
  for (HWND handle : dialog.children) {
    Window* child = find_window(handle);
    if (child == nullptr || (child->style & WS_VISIBLE) == 0) continue;
    top = any ? std::min(top, child->rect.top) : child->rect.top;
    any = true;
  }
  return top;
}

int window_height(const Window& dialog) { return dialog.rect.bottom - dialog.rect.top; }

void move_controls(Window& dialog, int by) {
  std::vector<HWND> children = dialog.children;
  for (HWND handle : children) {
    Window* child = find_window(handle);
    if (child == nullptr) continue;
    SetWindowPos(handle, nullptr, child->rect.left, child->rect.top - by, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(dialog.handle, nullptr, TRUE);
}

}  // namespace

void scroll_to_control(HWND control) {
  Window* child = find_window(control);
  // The control's own place in the dialog: itself, or the dialog's child it is inside.
  while (child != nullptr && child->parent != nullptr && dialog_state(child->parent) == nullptr)
    child = find_window(child->parent);
  if (child == nullptr || child->parent == nullptr) return;
  Window* dialog = find_window(child->parent);
  std::shared_ptr<DialogState> state = dialog_state(child->parent);
  if (dialog == nullptr || state == nullptr || !scrolls(*dialog)) return;
  int height = window_height(*dialog);
  int margin = scaled(MarginAt96Dpi);
  int by = 0;
  if (child->rect.bottom + margin > height) by = child->rect.bottom + margin - height;
  // A control taller than the window shows from its top; the first tab stop and the
  // topmost control show the dialog's own top again, with the labels above them.
  if (child->rect.top - by < 0) by = child->rect.top - margin;
  bool first_stop = GetNextDlgTabItem(dialog->handle, nullptr, FALSE) == child->handle;
  bool fits_from_top = child->rect.bottom + state->scroll + margin <= height;
  if (fits_from_top && (first_stop || child->rect.top <= topmost_control(*dialog)))
    by = -state->scroll;
  int wanted = std::clamp(state->scroll + by, 0,
                          std::max(0, content_height(*dialog, state->scroll) + margin - height));
  if (wanted == state->scroll) return;
  int step = wanted - state->scroll;
  state->scroll = wanted;
  move_controls(*dialog, step);
}

void paint_dialog_scroll_bar(HWND dialog, HDC context) {
  Window* known = find_window(dialog);
  std::shared_ptr<DialogState> state = dialog_state(dialog);
  if (known == nullptr || state == nullptr || !scrolls(*known)) return;
  int height = window_height(*known);
  int whole = content_height(*known, state->scroll) + scaled(MarginAt96Dpi);
  if (whole <= height || height <= 0) return;
  int width = known->rect.right - known->rect.left;
  RECT track{width - scaled(BarWidthAt96Dpi), 0, width, height};
  HBRUSH track_brush = CreateSolidBrush(TrackColour);
  FillRect(context, &track, track_brush);
  DeleteObject(track_brush);
  int thumb_top = static_cast<int>(int64_t{state->scroll} * height / whole);
  int thumb_height =
      std::max(scaled(BarWidthAt96Dpi), static_cast<int>(int64_t{height} * height / whole));
  RECT thumb{track.left, thumb_top, track.right, std::min(height, thumb_top + thumb_height)};
  HBRUSH thumb_brush = CreateSolidBrush(ThumbColour);
  FillRect(context, &thumb, thumb_brush);
  DeleteObject(thumb_brush);
}

}  // namespace corv::window
