// The up-down control: arrows that step a position, attached to a buddy. With a list box
// buddy it is the handheld's spinner: the position is the list's entry.
#include <algorithm>
#include <string>

#include "base/unicode.h"
#include "controls/control_paint.h"
#include "controls/controls.h"
#include "corv/controls.h"
#include "window/window_system.h"

namespace {

using namespace corv::controls;

// The platform's range before UDM_SETRANGE: from 100 down to 0.
constexpr int DefaultLower = 100;
constexpr int DefaultUpper = 0;
// Width of one arrow before scaled() adapts it; side by side (UDS_HORZ) the two arrows take twice
// this.
constexpr int ArrowWidthAt96Dpi = 11;
constexpr COLORREF IdleArrowColour = RGB(128, 128, 128);

// One per window: WM_CREATE allocates it and keeps its address in the window's extra bytes, and
// WM_NCDESTROY deletes it. Range and position count only while the buddy is no list box, since a
// list is asked for its own each time.
struct UpDownState {
  HWND buddy = nullptr;      // the control it steps; a list box makes it a spinner
  int lower = DefaultLower;  // the range's ends, as set; a list buddy uses its entries
  int upper = DefaultUpper;
  int position = 0;  // the position of a buddy that is no list box
};

// Null until WM_CREATE has stored the state and again after WM_NCDESTROY has cleared the slot, so
// callers must check it.
UpDownState* UpDown_GetState(HWND window) {
  return reinterpret_cast<UpDownState*>(GetWindowLongW(window, 0));
}

DWORD UpDown_Style(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// Class names are compared without regard to case. A handle that find_window does not know belongs
// to no class and gives false.
bool UpDown_IsClass(HWND window, const WCHAR* class_name) {
  corv::window::Window* known = corv::window::find_window(window);
  return known != nullptr &&
         corv::fold_case(known->window_class->name) == corv::fold_case(class_name);
}

// Looked up afresh on each call rather than remembered: once the list is gone this gives null, and
// the control falls back to its own range and position.
HWND UpDown_ListBuddy(const UpDownState& state) {
  return UpDown_IsClass(state.buddy, WC_LISTBOX) ? state.buddy : nullptr;
}

bool UpDown_ListIsMultiple(HWND list) {
  return (GetWindowLongW(list, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// The range that steps go through: a list's entries, or the range as set.
void UpDown_Range(const UpDownState& state, int* low, int* high) {
  // An empty list gives 0 to -1, which UpDown_Step recognises by high < low.
  if (HWND list = UpDown_ListBuddy(state)) {
    *low = 0;
    *high = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)) - 1;
    return;
  }
  *low = std::min(state.lower, state.upper);
  *high = std::max(state.lower, state.upper);
}

int UpDown_Position(const UpDownState& state) {
  if (HWND list = UpDown_ListBuddy(state)) {
    // A list with multiple selection has no single selected entry, so its caret stands for the
    // position. A single-selection list with nothing selected answers LB_ERR, which is -1.
    UINT message = UpDown_ListIsMultiple(list) ? LB_GETCARETINDEX : LB_GETCURSEL;
    return static_cast<int>(SendMessageW(list, message, 0, 0));
  }
  return state.position;
}

void UpDown_ShowPosition(HWND window, UpDownState& state) {
  if ((UpDown_Style(window) & UDS_SETBUDDYINT) == 0 || state.buddy == nullptr) return;
  if (UpDown_ListBuddy(state) != nullptr) return;  // a list shows its own entries
  // Digits and the minus sign are ASCII, so widening each char gives correct UTF-16.
  std::string digits = std::to_string(state.position);
  std::u16string text(digits.begin(), digits.end());
  SetWindowTextW(state.buddy, text.c_str());
}

// Sets the position as a message would: no notification.
int UpDown_SetPosition(HWND window, UpDownState* state, int position) {
  if (state == nullptr) return 0;
  int previous = UpDown_Position(*state);
  // The list gets the position as it came, without clamping; state->position stays untouched,
  // because it is not used with a list.
  if (HWND list = UpDown_ListBuddy(*state)) {
    SendMessageW(list, UpDown_ListIsMultiple(list) ? LB_SETCARETINDEX : LB_SETCURSEL,
                 static_cast<WPARAM>(position), 0);
    return previous;
  }
  int low = 0;
  int high = 0;
  UpDown_Range(*state, &low, &high);
  // UpDown_Range has put the ends in ascending order, as std::clamp requires. With the default
  // range, 150 is stored as 100 and -5 as 0.
  state->position = std::clamp(position, low, high);
  UpDown_ShowPosition(window, *state);
  return previous;
}

// One step as the user asked for it: the parent may refuse it (UDN_DELTAPOS), the ends
// wrap round with UDS_WRAP, and a list buddy selects the entry as the user would.
void UpDown_Step(HWND window, UpDownState* state, int delta) {
  if (state == nullptr || state->buddy == nullptr) return;
  int low = 0;
  int high = 0;
  UpDown_Range(*state, &low, &high);
  if (high < low) return;
  // The platform's reversed range (lower above upper) steps the other way.
  if (UpDown_ListBuddy(*state) == nullptr && state->lower > state->upper) delta = -delta;
  // By now delta counts in positions, not in arrows: with the default range of 100 down to 0, a
  // forward step from 50 has delta -1 and leads to 49.
  int position = UpDown_Position(*state);
  NMUPDOWN change{};
  change.hdr.hwndFrom = window;
  change.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongW(window, GWL_ID));
  change.hdr.code = UDN_DELTAPOS;
  change.iPos = position;
  change.iDelta = delta;
  // A nonzero answer refuses the step. The parent may also change iDelta, as the code below reads
  // it back from the structure; a change to iPos has no effect, since the local position is used.
  if (SendMessageW(GetParent(window), WM_NOTIFY, change.hdr.idFrom,
                   reinterpret_cast<LPARAM>(&change)) != 0) {
    return;
  }
  bool wraps = (UpDown_Style(window) & UDS_WRAP) != 0;
  // A position outside the range enters it at one end instead of being added to. In a list of five
  // entries with nothing selected the position is -1: a forward step selects entry 0, a backward
  // one entry 4.
  int next = position < low || position > high ? (change.iDelta > 0 ? low : high)
                                               : position + change.iDelta;
  // However far a step overshoots, it lands exactly on an end. In a range of 0 to 4, a step of 1
  // from 4 gives 5, which becomes 0 with UDS_WRAP and 4 without.
  if (next > high) next = wraps ? low : high;
  if (next < low) next = wraps ? high : low;
  // At an end that does not wrap, or in a list with one entry already selected, nothing is
  // selected again and no text is rewritten.
  if (next == position) return;
  if (HWND list = UpDown_ListBuddy(*state)) {
    SendMessageW(list, ListBoxSelectAsUser, static_cast<WPARAM>(next), 0);
    return;
  }
  state->position = next;
  UpDown_ShowPosition(window, *state);
}

// Works only with a list buddy and UDS_EXPANDABLE. The title passed on is the up-down control's
// own window text, not the list's.
void UpDown_Expand(HWND window, UpDownState* state) {
  HWND list = state != nullptr ? UpDown_ListBuddy(*state) : nullptr;
  if (list == nullptr || (UpDown_Style(window) & UDS_EXPANDABLE) == 0) return;
  int length = GetWindowTextLengthW(window);
  // The extra character makes room for the terminating null that GetWindowTextW writes; the resize
  // below drops it again, so the title holds just the text.
  std::u16string title(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  GetWindowTextW(window, title.data(), length + 1);
  title.resize(static_cast<size_t>(std::max(length, 0)));
  run_expanded_list(list, title);
}

// The arrows sit at the buddy's right edge, which gives up their width; UDS_NOSCROLL
// shows none, so the control keeps no size.
void UpDown_PlaceBesideBuddy(HWND window, const UpDownState& state) {
  // A child's rect is in its parent's client coordinates, and SetWindowPos takes the same, so the
  // values carry over directly for a buddy with the same parent.
  corv::window::Window* buddy = corv::window::find_window(state.buddy);
  if (buddy == nullptr) return;
  DWORD style = UpDown_Style(window);
  if ((style & UDS_NOSCROLL) != 0) {
    SetWindowPos(window, nullptr, buddy->rect.right, buddy->rect.top, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  if ((style & UDS_ALIGNRIGHT) == 0) return;
  RECT rect = buddy->rect;
  int width = scaled(ArrowWidthAt96Dpi) * ((style & UDS_HORZ) != 0 ? 2 : 1);
  // A buddy narrower than the arrows gives up its whole width, so that its new width ends at 0 and
  // not below. With room to spare, a buddy from 10 to 110 and arrows 22 wide end up at 10 to 88
  // and 88 to 110.
  width = std::min<int>(width, rect.right - rect.left);
  SetWindowPos(state.buddy, nullptr, rect.left, rect.top, rect.right - rect.left - width,
               rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(window, nullptr, rect.right - width, rect.top, width, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND UpDown_SetBuddy(HWND window, UpDownState* state, HWND buddy) {
  if (state == nullptr) return nullptr;
  HWND previous = state->buddy;
  // The old list has to be told before state->buddy is overwritten, because it is found through
  // the state. A wparam of 0 detaches, the control's handle attaches.
  if (HWND list = UpDown_ListBuddy(*state)) SendMessageW(list, ListBoxAttachSpinner, 0, 0);
  // An unknown handle is stored as null, so passing one simply detaches the control.
  state->buddy = corv::window::find_window(buddy) != nullptr ? buddy : nullptr;
  if (HWND list = UpDown_ListBuddy(*state)) {
    SendMessageW(list, ListBoxAttachSpinner, reinterpret_cast<WPARAM>(window), 0);
  }
  UpDown_PlaceBesideBuddy(window, *state);
  UpDown_ShowPosition(window, *state);
  InvalidateRect(window, nullptr, FALSE);
  return previous;
}

// UDS_AUTOBUDDY: the sibling made just before it.
HWND UpDown_PreviousSibling(HWND window) {
  corv::window::Window* self = corv::window::find_window(window);
  corv::window::Window* parent =
      self != nullptr ? corv::window::find_window(self->parent) : nullptr;
  if (parent == nullptr) return nullptr;
  // Stepping back from the iterator is valid only past the first child; the first child, or a
  // window not in the list, has no previous sibling and gives null.
  auto at = std::find(parent->children.begin(), parent->children.end(), self->handle);
  return at == parent->children.begin() || at == parent->children.end() ? nullptr : *(at - 1);
}

void UpDown_Paint(HWND window, const UpDownState& state, HDC context) {
  RECT client{};
  GetClientRect(window, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  fill_with_parent_colours(window, context, WM_CTLCOLORLISTBOX, client);
  // The focus rests on the buddy and not on the arrows, so the buddy's focus decides their colour.
  bool active = state.buddy != nullptr && GetFocus() == state.buddy && IsWindowEnabled(window);
  COLORREF colour = active ? ControlTextColour : IdleArrowColour;
  if ((UpDown_Style(window) & UDS_HORZ) != 0) {
    // UpDown_Tap splits the client area at the same midpoint, so both must change together. An odd
    // width gives the spare pixel to the second arrow: 23 is split into 0 to 11 and 11 to 23.
    RECT left{0, 0, client.right / 2, client.bottom};
    RECT right{client.right / 2, 0, client.right, client.bottom};
    fill_arrow(context, left, Arrow::left, colour);
    fill_arrow(context, right, Arrow::right, colour);
  } else {
    RECT top{0, 0, client.right, client.bottom / 2};
    RECT bottom{0, client.bottom / 2, client.right, client.bottom};
    fill_arrow(context, top, Arrow::up, colour);
    fill_arrow(context, bottom, Arrow::down, colour);
  }
}

void UpDown_OnPaint(HWND window, UpDownState* state) {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  if (context == nullptr) return;
  // Even without a state, BeginPaint and EndPaint run, since BeginPaint is what validates the
  // window.
  if (state != nullptr) UpDown_Paint(window, *state, context);
  EndPaint(window, &paint);
}

// A tap on an arrow focuses the buddy and steps: the left or top arrow back, the other on.
void UpDown_Tap(HWND window, UpDownState* state, int x, int y) {
  if (state == nullptr || state->buddy == nullptr) return;
  SetFocus(state->buddy);
  RECT client{};
  GetClientRect(window, &client);
  bool back = (UpDown_Style(window) & UDS_HORZ) != 0 ? x < client.right / 2 : y < client.bottom / 2;
  UpDown_Step(window, state, back ? -1 : 1);
}

// Left and right step whichever way the arrows are laid out; the up and down keys do nothing here.
// The control's own enabled state counts, not the buddy's.
void UpDown_OnKey(HWND window, UpDownState* state, WPARAM key) {
  if (!IsWindowEnabled(window)) return;
  if (key == VK_LEFT || key == VK_RIGHT) UpDown_Step(window, state, key == VK_LEFT ? -1 : 1);
  if (key == VK_RETURN) UpDown_Expand(window, state);
}

LRESULT UpDown_GetPos(const UpDownState* state) {
  if (state == nullptr) return MAKELPARAM(0, 1);
  int position = UpDown_Position(*state);
  // A high word of 1 reports an error, as for a list with nothing selected, whose position is -1.
  if (position < 0) return MAKELPARAM(0, 1);
  return MAKELPARAM(static_cast<WORD>(position), 0);
}

LRESULT UpDownWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  UpDownState* state = UpDown_GetState(window);
  switch (message) {
    case WM_CREATE: {
      auto* made = new UpDownState;
      // Stored before a buddy is set: placing and invalidating the control can send messages back
      // to this procedure, which must find the state. The local variable state was read before
      // this and is still null.
      SetWindowLongW(window, 0, reinterpret_cast<LONG_PTR>(made));
      // The arrows are reached through the buddy, never focused themselves.
      SetWindowLongW(window, GWL_STYLE, UpDown_Style(window) & ~WS_TABSTOP);
      if ((UpDown_Style(window) & UDS_AUTOBUDDY) != 0)
        UpDown_SetBuddy(window, made, UpDown_PreviousSibling(window));
      return 0;
    }
    case WM_DESTROY:
      if (state != nullptr) {
        // Detached here so that the list does not keep the handle of a dying window. The state
        // itself lives on until WM_NCDESTROY, as messages may still arrive in between.
        if (HWND list = UpDown_ListBuddy(*state)) SendMessageW(list, ListBoxAttachSpinner, 0, 0);
      }
      return 0;
    case WM_NCDESTROY:
      delete state;
      // Cleared so that a later message finds null and not the deleted state.
      SetWindowLongW(window, 0, 0);
      return 0;
    case WM_PAINT:
      UpDown_OnPaint(window, state);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased, because UpDown_Paint fills the whole client area itself.
      return 1;
    case WM_KEYDOWN:
      UpDown_OnKey(window, state, wparam);
      return 0;
    case WM_LBUTTONDOWN:
      UpDown_Tap(window, state, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case UDM_SETBUDDY:
      return reinterpret_cast<LRESULT>(
          UpDown_SetBuddy(window, state, reinterpret_cast<HWND>(wparam)));
    case UDM_GETBUDDY:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->buddy) : 0;
    case UDM_SETRANGE:
      if (state != nullptr) {
        // The low word is the upper end and the high word the lower. Going through short keeps the
        // sign: 0xFFFB becomes -5. The position is not clamped again here; a step from outside the
        // new range enters it at an end.
        state->upper = static_cast<short>(LOWORD(static_cast<uintptr_t>(lparam)));
        state->lower = static_cast<short>(HIWORD(static_cast<uintptr_t>(lparam)));
      }
      return 0;
    case UDM_SETRANGE32:
      if (state != nullptr) {
        // Here wparam holds the lower end and lparam the upper, with all 32 bits.
        state->lower = static_cast<int>(static_cast<intptr_t>(wparam));
        state->upper = static_cast<int>(lparam);
      }
      return 0;
    case UDM_GETRANGE:
      if (state == nullptr) return 0;
      return MAKELPARAM(static_cast<WORD>(state->upper), static_cast<WORD>(state->lower));
    case UDM_GETRANGE32:
      // Either pointer may be null when the caller wants only one end.
      if (state != nullptr && wparam != 0) *reinterpret_cast<int*>(wparam) = state->lower;
      if (state != nullptr && lparam != 0) *reinterpret_cast<int*>(lparam) = state->upper;
      return 0;
    case UDM_SETPOS:
      return UpDown_SetPosition(window, state,
                                static_cast<short>(LOWORD(static_cast<uintptr_t>(lparam))));
    case UDM_GETPOS:
      return UpDown_GetPos(state);
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

namespace corv::controls {

void register_up_down_class() { register_control_class(UPDOWN_CLASS, UpDownWindowProc); }

}  // namespace corv::controls
