// The STATIC control: a text in a child window, coloured by its parent.
#include <memory>

#include "controls/control_paint.h"
#include "controls/controls.h"
#include "corv/controls.h"
#include "window/window_system.h"

namespace {

// The control's face when its parent answers WM_CTLCOLORSTATIC with no brush.
constexpr COLORREF DefaultFaceColour = RGB(192, 192, 192);
constexpr COLORREF DefaultTextColour = RGB(0, 0, 0);
constexpr DWORD AlignmentStyles = SS_CENTER | SS_RIGHT;

struct StaticState {
  HFONT font = nullptr;     // WM_SETFONT's; null draws with the system font
  HBITMAP image = nullptr;  // SS_BITMAP: STM_SETIMAGE's picture, the caller's
};

bool Static_IsPicture(HWND window) {
  return (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & SS_TYPEMASK) == SS_BITMAP;
}

// A picture control draws its bitmap at the bitmap's own size, from the top left or
// centred (SS_CENTERIMAGE).
void Static_PaintPicture(HWND window, StaticState* state, HDC context, const RECT& client) {
  BITMAP info{};
  if (state == nullptr || state->image == nullptr ||
      GetObjectW(state->image, sizeof info, &info) == 0) {
    return;
  }
  int x = 0;
  int y = 0;
  if ((GetWindowLongW(window, GWL_STYLE) & SS_CENTERIMAGE) != 0) {
    x = (client.right - info.bmWidth) / 2;
    y = (client.bottom - info.bmHeight) / 2;
  }
  HDC picture = CreateCompatibleDC(context);
  HGDIOBJ previous = SelectObject(picture, state->image);
  BitBlt(context, x, y, info.bmWidth, info.bmHeight, picture, 0, 0, SRCCOPY);
  SelectObject(picture, previous);
  DeleteDC(picture);
}

// A picture control takes its bitmap's size, whatever its template said, so the whole
// picture shows; with SS_CENTERIMAGE it keeps its size and centres the bitmap instead.
void Static_FitToImage(HWND window, HBITMAP image) {
  BITMAP info{};
  if (image == nullptr || GetObjectW(image, sizeof info, &info) == 0) return;
  if ((GetWindowLongW(window, GWL_STYLE) & SS_CENTERIMAGE) != 0) return;
  SetWindowPos(window, nullptr, 0, 0, info.bmWidth, info.bmHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Static_SetImage(HWND window, StaticState* state, WPARAM type, HBITMAP image) {
  if (state == nullptr || type != IMAGE_BITMAP) return 0;
  HBITMAP previous = state->image;
  state->image = image;
  if (Static_IsPicture(window)) Static_FitToImage(window, image);
  InvalidateRect(window, nullptr, FALSE);
  return reinterpret_cast<LRESULT>(previous);
}

StaticState* Static_GetState(HWND window) {
  return reinterpret_cast<StaticState*>(GetWindowLongW(window, 0));
}

UINT Static_TextFormat(DWORD style) {
  UINT prefix = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
  // One line from the left, cut at the control's right edge.
  if ((style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP) return DT_LEFT | DT_SINGLELINE | prefix;
  UINT format = DT_WORDBREAK;
  switch (style & AlignmentStyles) {
    case SS_CENTER:
      format |= DT_CENTER;
      break;
    case SS_RIGHT:
      format |= DT_RIGHT;
      break;
    default:
      format |= DT_LEFT;
      break;
  }
  if ((style & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
  return format;
}

// The parent picks the colours (WM_CTLCOLORSTATIC); its brush fills the control, then the
// text is drawn over it with the context's colours and background mode.
void Static_Paint(HWND window, StaticState* state, HDC context) {
  RECT client{};
  GetClientRect(window, &client);
  SetTextColor(context, DefaultTextColour);
  SetBkColor(context, DefaultFaceColour);
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLORSTATIC,
                                                     reinterpret_cast<WPARAM>(context),
                                                     reinterpret_cast<LPARAM>(window)));
  if (brush == nullptr) {
    SetTextColor(context, DefaultTextColour);
    SetBkColor(context, DefaultFaceColour);
    brush = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  }
  FillRect(context, &client, brush);
  if (Static_IsPicture(window)) {
    Static_PaintPicture(window, state, context, client);
    return;
  }

  int length = GetWindowTextLengthW(window);
  if (length <= 0) return;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(window, text.data(), length + 1);
  HGDIOBJ previous_font = nullptr;
  if (state != nullptr && state->font != nullptr)
    previous_font = SelectObject(context, state->font);
  DrawTextW(context, text.c_str(), length, &client,
            Static_TextFormat(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE))));
  if (previous_font != nullptr) SelectObject(context, previous_font);
}

void Static_OnPaint(HWND window, StaticState* state) {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  if (context == nullptr) return;
  Static_Paint(window, state, context);
  // WS_BORDER: a frame in the text's colour, as the time fields of the spinners show; over
  // the text, whose background would cover it.
  if ((GetWindowLongW(window, GWL_STYLE) & WS_BORDER) != 0) {
    RECT client{};
    GetClientRect(window, &client);
    corv::controls::fill_frame(context, client, GetTextColor(context), 1);
  }
  EndPaint(window, &paint);
}

LRESULT Static_SetText(HWND window, WPARAM wparam, LPARAM lparam) {
  LRESULT result = DefWindowProcW(window, WM_SETTEXT, wparam, lparam);
  // Only the control is painted again; the parent's pixels around it stay.
  InvalidateRect(window, nullptr, FALSE);
  return result;
}

void Static_SetFont(HWND window, StaticState* state, HFONT font, bool redraw) {
  if (state == nullptr) return;
  state->font = font;
  if (redraw) InvalidateRect(window, nullptr, FALSE);
}

void Static_Click(HWND window) {
  if ((GetWindowLongW(window, GWL_STYLE) & SS_NOTIFY) == 0) return;
  auto id = static_cast<WORD>(GetWindowLongW(window, GWL_ID));
  SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(id, STN_CLICKED),
               reinterpret_cast<LPARAM>(window));
}

LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  StaticState* state = Static_GetState(window);
  switch (message) {
    case WM_CREATE:
      SetWindowLongW(window, 0, reinterpret_cast<LONG_PTR>(new StaticState));
      return 0;
    case WM_NCDESTROY:
      delete state;
      SetWindowLongW(window, 0, 0);
      return 0;
    case WM_PAINT:
      Static_OnPaint(window, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting fills the whole control
    case WM_SETTEXT:
      return Static_SetText(window, wparam, lparam);
    case WM_SETFONT:
      Static_SetFont(window, state, reinterpret_cast<HFONT>(wparam), LOWORD(lparam) != 0);
      return 0;
    case WM_GETFONT:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case STM_SETIMAGE:
      return Static_SetImage(window, state, wparam, reinterpret_cast<HBITMAP>(lparam));
    case STM_GETIMAGE:
      return state != nullptr && wparam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(state->image)
                                                        : 0;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      Static_Click(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

namespace corv::controls {

void register_static_class() { register_control_class(WC_STATIC, StaticWindowProc); }

}  // namespace corv::controls
