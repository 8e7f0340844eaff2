// The BUTTON control: push buttons, check boxes and radio buttons.
#include <vector>

#include "base/device.h"
#include "controls/control_paint.h"
#include "controls/controls.h"
#include "corv/controls.h"
#include "window/window_system.h"

namespace {

using corv::controls::fill_disc;
using corv::controls::fill_frame;
using corv::controls::scaled;

constexpr COLORREF FaceColour = RGB(192, 192, 192);
constexpr COLORREF PushedFaceColour = RGB(128, 128, 128);
constexpr COLORREF BackgroundColour = RGB(255, 255, 255);
constexpr COLORREF TextColour = RGB(0, 0, 0);
constexpr COLORREF DisabledTextColour = RGB(128, 128, 128);
constexpr COLORREF FrameColour = RGB(0, 0, 0);
constexpr COLORREF FocusColour = RGB(16, 40, 96);
constexpr COLORREF BoxColour = RGB(255, 255, 255);
constexpr int BoxSideAt96Dpi = 13;
constexpr int BoxGapAt96Dpi = 4;

constexpr const WCHAR* CheckMark = u"\u2713";

// One per button, made at WM_CREATE and freed at WM_NCDESTROY, with its pointer kept in the
// window's long at offset 0. Messages can arrive outside that span, so the code that uses it
// allows for null.
struct ButtonState {
  UINT check = BST_UNCHECKED;  // check boxes and radio buttons
  bool pushed = false;         // shown pressed: the stylus is down on it, or BM_SETSTATE
  bool focused = false;        // it has the keyboard focus
  HFONT font = nullptr;        // WM_SETFONT's; null draws with the system font
};

ButtonState* Button_GetState(HWND window) {
  return reinterpret_cast<ButtonState*>(GetWindowLongW(window, 0));
}

// Read from the style on each call, since BM_SETSTYLE can change the type of a live button.
DWORD Button_Type(HWND window) {
  return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK;
}

bool Button_IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }
bool Button_IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// The text in a rectangle, centred vertically; BS_MULTILINE breaks it into lines.
void Button_DrawText(HWND window, HDC context, RECT rect, UINT alignment) {
  int length = GetWindowTextLengthW(window);
  if (length <= 0) return;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(window, text.data(), length + 1);
  if ((GetWindowLongW(window, GWL_STYLE) & BS_MULTILINE) == 0) {
    DrawTextW(context, text.c_str(), length, &rect, alignment | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  // DT_VCENTER works for a single line only, so wrapped text is measured first, on a copy because
  // DT_CALCRECT rewrites the rectangle.
  RECT measured = rect;
  int height =
      DrawTextW(context, text.c_str(), length, &measured, alignment | DT_WORDBREAK | DT_CALCRECT);
  // In a 40-pixel rectangle, text 16 high starts 12 down. Text 50 high would start at -5, so it is
  // held at the top edge and its first line stays visible.
  int top = rect.top + (rect.bottom - rect.top - height) / 2;
  RECT placed{rect.left, top > rect.top ? top : rect.top, rect.right, rect.bottom};
  DrawTextW(context, text.c_str(), length, &placed, alignment | DT_WORDBREAK);
}

void Button_Paint(HWND window, ButtonState* state, HDC context) {
  RECT client{};
  GetClientRect(window, &client);
  DWORD type = Button_Type(window);
  bool enabled = IsWindowEnabled(window) != FALSE;
  SetBkMode(context, TRANSPARENT);
  // The parent may colour the face (WM_CTLCOLORBTN answers a brush).
  SetTextColor(context, TextColour);
  SetBkColor(context, Button_IsPush(type) ? FaceColour : BackgroundColour);
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLORBTN,
                                                     reinterpret_cast<WPARAM>(context),
                                                     reinterpret_cast<LPARAM>(window)));
  HBRUSH made = nullptr;
  if (brush == nullptr || (state != nullptr && state->pushed && Button_IsPush(type))) {
    made = CreateSolidBrush(!Button_IsPush(type)                ? BackgroundColour
                            : state != nullptr && state->pushed ? PushedFaceColour
                                                                : FaceColour);
    brush = made;
  }
  FillRect(context, &client, brush);
  HGDIOBJ previous_font = nullptr;
  if (state != nullptr && state->font != nullptr)
    previous_font = SelectObject(context, state->font);
  SetTextColor(context, enabled ? TextColour : DisabledTextColour);

  if (Button_IsPush(type)) {
    fill_frame(context, client, FrameColour, type == BS_DEFPUSHBUTTON ? 2 : 1);
    if (state != nullptr && state->focused) {
      RECT inner{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
      fill_frame(context, inner, FocusColour, 1);
    }
    Button_DrawText(window, context, client, DT_CENTER);
  } else {
    // A box at the left (the right with BS_LEFTTEXT), the text beside it.
    int side = scaled(BoxSideAt96Dpi);
    bool box_right = (GetWindowLongW(window, GWL_STYLE) & BS_LEFTTEXT) != 0;
    int top = (client.bottom - side) / 2;
    int left = box_right ? client.right - side : 0;
    RECT box{left, top, left + side, top + side};
    COLORREF frame = enabled ? FrameColour : DisabledTextColour;
    COLORREF mark = enabled ? TextColour : DisabledTextColour;
    bool checked = state != nullptr && state->check == BST_CHECKED;
    if (Button_IsRadio(type)) {
      // A round box, so that a choice of one reads apart from a check box.
      fill_disc(context, box, frame);
      RECT inside{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
      fill_disc(context, inside, BoxColour);
      if (checked) {
        RECT dot{box.left + side / 4, box.top + side / 4, box.right - side / 4,
                 box.bottom - side / 4};
        fill_disc(context, dot, mark);
      }
    } else {
      HBRUSH box_brush = CreateSolidBrush(BoxColour);
      FillRect(context, &box, box_brush);
      DeleteObject(box_brush);
      fill_frame(context, box, frame, 1);
      if (checked) {
        DrawTextW(context, CheckMark, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
      }
    }
    int gap = scaled(BoxGapAt96Dpi);
    RECT text = box_right ? RECT{0, 0, box.left - gap, client.bottom}
                          : RECT{box.right + gap, 0, client.right, client.bottom};
    Button_DrawText(window, context, text, DT_LEFT);
    if (state != nullptr && state->focused) fill_frame(context, client, FocusColour, 1);
  }
  if (previous_font != nullptr) SelectObject(context, previous_font);
  if (made != nullptr) DeleteObject(made);
}

void Button_OnPaint(HWND window, ButtonState* state) {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  if (context == nullptr) return;
  Button_Paint(window, state, context);
  EndPaint(window, &paint);
}

// No erase is asked for, as painting covers the whole client area.
void Button_Redraw(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// Sets the mark without telling the parent; push buttons ignore it. Any value but BST_CHECKED,
// BST_INDETERMINATE included, counts as unchecked, and an unchanged value causes no repaint.
void Button_SetCheck(HWND window, ButtonState* state, UINT check) {
  if (state == nullptr || Button_IsPush(Button_Type(window))) return;
  UINT wanted = check == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
  if (state->check == wanted) return;
  state->check = wanted;
  Button_Redraw(window);
}

// An auto radio button's group: its siblings from the nearest WS_GROUP control at or
// before it up to the next WS_GROUP control after it.
void Button_ClearRadioGroup(HWND window) {
  corv::window::Window* self = corv::window::find_window(window);
  corv::window::Window* parent =
      self != nullptr ? corv::window::find_window(self->parent) : nullptr;
  if (parent == nullptr) return;
  // A copy, because the messages sent below could change the parent's list; each handle is looked
  // up again for the same reason.
  std::vector<HWND> siblings = parent->children;
  size_t at = 0;
  while (at < siblings.size() && siblings[at] != self->handle) ++at;
  if (at == siblings.size()) return;
  size_t first = at;
  // Stops at the group's first control, which may be this button itself, or at index 0 when none
  // has WS_GROUP. With children A (group), B, C, D (group) and C clicked, at is 2, first becomes
  // 0, and the loop below visits A, B and C and ends at D.
  while (first > 0) {
    corv::window::Window* sibling = corv::window::find_window(siblings[first]);
    if (sibling != nullptr && (sibling->style & WS_GROUP) != 0) break;
    --first;
  }
  for (size_t index = first; index < siblings.size(); ++index) {
    corv::window::Window* sibling = corv::window::find_window(siblings[index]);
    if (sibling == nullptr) continue;
    if (index > at && (sibling->style & WS_GROUP) != 0) break;
    // The procedure is compared as well because the same style bits mean other things in other
    // control classes.
    if (sibling->handle != self->handle && (sibling->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
        sibling->procedure == self->procedure) {
      SendMessageW(sibling->handle, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// The mark changes before WM_COMMAND goes out, so a handler that sends BM_GETCHECK sees the new
// value. Types without AUTO keep their mark and leave it to the owner. The state is not touched
// after the send, since the handler may destroy the window.
void Button_Click(HWND window, ButtonState* state) {
  if (state == nullptr || !IsWindowEnabled(window)) return;
  DWORD type = Button_Type(window);
  if (type == BS_AUTOCHECKBOX) {
    Button_SetCheck(window, state, state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  } else if (type == BS_AUTORADIOBUTTON) {
    // Skips this button, which is then checked; one already checked still reports the click.
    Button_ClearRadioGroup(window);
    Button_SetCheck(window, state, BST_CHECKED);
  }
  auto id = static_cast<WORD>(GetWindowLongW(window, GWL_ID));
  SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(window));
}

void Button_Pushed(HWND window, ButtonState* state, bool pushed) {
  if (state == nullptr || state->pushed == pushed) return;
  state->pushed = pushed;
  Button_Redraw(window);
}

// The stylus: down pushes it, up inside it clicks it.
void Button_Stylus(HWND window, ButtonState* state, UINT message, LPARAM lparam) {
  if (state == nullptr) return;
  if (message == WM_LBUTTONDOWN) {
    SetFocus(window);
    Button_Pushed(window, state, true);
    return;
  }
  RECT client{};
  GetClientRect(window, &client);
  int x = GET_X_LPARAM(lparam);
  int y = GET_Y_LPARAM(lparam);
  // The coordinates are signed, so a release left of or above the button is negative; right and
  // bottom are exclusive.
  bool inside = x >= 0 && y >= 0 && x < client.right && y < client.bottom;
  if (message == WM_MOUSEMOVE) return;
  // Saved before the release clears it. An up without an earlier press does nothing, and the face
  // is raised before the click so that the parent's handler does not run with it pushed.
  bool was_pushed = state->pushed;
  Button_Pushed(window, state, false);
  if (was_pushed && inside) Button_Click(window, state);
}

// On the soft-key devices Enter is the action key: it ticks the focused check box or radio
// button rather than pressing the dialog's default button.
bool Button_EnterClicks(DWORD type, WPARAM key) {
  return key == VK_RETURN && !Button_IsPush(type) && corv::device_config().os_major_version >= 5;
}

LRESULT Button_DialogCode(HWND window, WPARAM key) {
  DWORD type = Button_Type(window);
  if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  // Claims all keys just for an Enter that will click, which leaves Tab and the arrows to the
  // dialog's navigation.
  LRESULT wants_enter = Button_EnterClicks(type, key) ? DLGC_WANTALLKEYS : 0;
  if (Button_IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON | wants_enter;
  return DLGC_BUTTON | wants_enter;
}

LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ButtonState* state = Button_GetState(window);
  switch (message) {
    case WM_CREATE:
      SetWindowLongW(window, 0, reinterpret_cast<LONG_PTR>(new ButtonState));
      return 0;
    case WM_NCDESTROY:
      delete state;
      // Cleared so that a later message finds null rather than freed memory.
      SetWindowLongW(window, 0, 0);
      return 0;
    case WM_PAINT:
      Button_OnPaint(window, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting fills the whole button
    case WM_SETTEXT: {
      LRESULT result = DefWindowProcW(window, message, wparam, lparam);
      Button_Redraw(window);
      return result;
    }
    case WM_SETFONT:
      // Borrowed, not owned: nothing here deletes it, so the font has to outlive its use by the
      // button.
      if (state != nullptr) state->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam) != 0) Button_Redraw(window);
      return 0;
    case WM_GETFONT:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_ENABLE:
      Button_Redraw(window);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (state != nullptr) state->focused = message == WM_SETFOCUS;
      Button_Redraw(window);
      return 0;
    case WM_GETDLGCODE:
      return Button_DialogCode(window, wparam);
    case WM_KEYDOWN:
      // The click comes on key down, without showing the button pushed. Enter on a push button
      // does nothing here.
      if (wparam == VK_SPACE || Button_EnterClicks(Button_Type(window), wparam))
        Button_Click(window, state);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      Button_Stylus(window, state, message, lparam);
      return 0;
    case BM_GETCHECK:
      return state != nullptr ? state->check : BST_UNCHECKED;
    case BM_SETCHECK:
      Button_SetCheck(window, state, static_cast<UINT>(wparam));
      return 0;
    case BM_GETSTATE:
      if (state == nullptr) return 0;
      // The check value and the flags use separate bits: checked with focus is 1 | 8 = 9.
      return state->check | (state->pushed ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      Button_Pushed(window, state, wparam != 0);
      return 0;
    case BM_SETSTYLE: {
      LONG_PTR style = GetWindowLongW(window, GWL_STYLE);
      // Replaces the type bits alone; the other style bits and the check mark stay.
      SetWindowLongW(window, GWL_STYLE,
                     (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) |
                         static_cast<LONG_PTR>(wparam & BS_TYPEMASK));
      if (LOWORD(lparam) != 0) Button_Redraw(window);
      return 0;
    }
    case BM_CLICK:
      Button_Click(window, state);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

namespace corv::controls {

void register_button_class() { register_control_class(WC_BUTTON, ButtonWindowProc); }

}  // namespace corv::controls
