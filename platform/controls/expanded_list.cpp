// The full-screen list of an expandable spinner: every entry of its list box buddy, one
// per line, the soft keys "OK" and "Отмена" (Cancel) under it.
//
//   +------------------------+  title bar: the up-down's text, or the dialog's title
//   | [ ] Воскр.             |
//   | [x] Понед.             |  a multiple-selection list shows check boxes
//   |#Вторник################|  the cursor's line, highlighted
//   |     ...                |
//   +------------------------+
//   |   OK          Отмена   |
//   +------------------------+
//
// Up and Down move the cursor; Enter or a tap chooses the line (in a multiple-selection
// list it ticks or clears it); the left soft key takes what is chosen, the right one and
// Back leave the list box as it was.
#include <algorithm>
#include <string>
#include <vector>

#include "base/device.h"
#include "controls/control_paint.h"
#include "controls/controls.h"
#include "corv/controls.h"
#include "display/screen.h"
#include "window/dialog_manager.h"
#include "window/menu_system.h"
#include "window/window_system.h"

namespace corv::controls {
namespace {

// Read by both the registration and the window's creation, so the two must keep the same name.
constexpr const WCHAR* ExpandedListClass = u"ExpandedList";
constexpr int LinePaddingAt96Dpi = 8;
constexpr int TextInsetAt96Dpi = 6;
constexpr int CheckBoxSideAt96Dpi = 13;
constexpr const WCHAR* CheckMark = u"\u2713";

// One run's working copy. read_list fills it, the window procedure changes it, and apply_choice
// writes it back when accepted is set. texts and chosen run in parallel: the same index names the
// same entry in both, and in the list box. The object lives on run_expanded_list's stack, and the
// window only points at it.
struct ExpandedState {
  HWND list = nullptr;                // the list box whose entries are shown
  bool multiple = false;              // the list takes several entries
  std::vector<std::u16string> texts;  // its entries
  std::vector<bool> chosen;           // a multiple list's selection as the user changes it
  int cursor = 0;                     // the highlighted line
  int top = 0;                        // the first line shown
  bool ended = false;                 // a soft key, Enter or Back ended it
  bool accepted = false;              // and what is chosen goes to the list
};

// Null until run_expanded_list stores the pointer, and null again once it is cleared before the
// window is destroyed.
ExpandedState* Expanded_GetState(HWND window) {
  return reinterpret_cast<ExpandedState*>(GetWindowLongW(window, GWL_USERDATA));
}

int Expanded_LineHeight() {
  return static_cast<int>(text_size(nullptr, u"", 0).cy) + scaled(LinePaddingAt96Dpi);
}

// Counts whole lines only: a client 100 pixels high with lines of 24 gives 4, though painting also
// draws the cut-off fifth. The minimum of 1 matters to Expanded_MoveCursor, which with 0 lines
// would scroll to just past the cursor.
int Expanded_VisibleLines(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return std::max(1, static_cast<int>(client.bottom / Expanded_LineHeight()));
}

int Expanded_Count(const ExpandedState& state) { return static_cast<int>(state.texts.size()); }

void Expanded_MoveCursor(HWND window, ExpandedState& state, int cursor) {
  // An empty list would give std::clamp an upper bound of -1, below its lower bound, which is
  // undefined.
  if (state.texts.empty()) return;
  state.cursor = std::clamp(cursor, 0, Expanded_Count(state) - 1);
  int lines = Expanded_VisibleLines(window);
  if (state.cursor < state.top) state.top = state.cursor;
  if (state.cursor >= state.top + lines) state.top = state.cursor - lines + 1;
  InvalidateRect(window, nullptr, FALSE);
}

// Records the outcome and leaves the window standing; run_expanded_list destroys it after its loop
// returns.
void Expanded_End(HWND window, ExpandedState& state, bool accepted) {
  state.ended = true;
  state.accepted = accepted;
  // The empty message gives the modal loop something to wake for, so that it tests state.ended
  // again.
  PostMessageW(window, WM_NULL, 0, 0);
}

// Enter or a tap on a line: a single list takes it at once, a multiple one ticks it.
void Expanded_Choose(HWND window, ExpandedState& state) {
  // With no entries a choice does nothing; the soft keys and Back still end the list.
  if (state.texts.empty()) return;
  if (!state.multiple) {
    Expanded_End(window, state, true);
    return;
  }
  // The tick changes just this copy. The list box hears of it in apply_choice, which is why Cancel
  // has nothing to undo.
  auto at = static_cast<size_t>(state.cursor);
  state.chosen[at] = !state.chosen[at];
  InvalidateRect(window, nullptr, FALSE);
}

void Expanded_Paint(HWND window, const ExpandedState& state) {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  if (context == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  // The whole client is filled here because WM_ERASEBKGND erases nothing.
  fill_colour(context, client, RGB(255, 255, 255));
  HGDIOBJ previous = SelectObject(context, GetStockObject(SYSTEM_FONT));
  SetBkMode(context, TRANSPARENT);
  int height = Expanded_LineHeight();
  for (int index = state.top; index < Expanded_Count(state); ++index) {
    int top = (index - state.top) * height;
    // Tests the line's upper edge, so a line that fits only in part is still drawn.
    if (top >= client.bottom) break;
    RECT line{0, top, client.right, top + height};
    bool highlighted = index == state.cursor;
    if (highlighted) fill_colour(context, line, HighlightColour);
    RECT text{line.left + scaled(TextInsetAt96Dpi), line.top, line.right, line.bottom};
    if (state.multiple) {
      int side = scaled(CheckBoxSideAt96Dpi);
      // Centres the box in the line: height 24 and side 13 put it (24 - 13) / 2 = 5 pixels down.
      int box_top = line.top + (height - side) / 2;
      RECT box{text.left, box_top, text.left + side, box_top + side};
      fill_colour(context, box, RGB(255, 255, 255));
      fill_frame(context, box, ControlFrameColour, 1);
      if (state.chosen[static_cast<size_t>(index)]) {
        SetTextColor(context, ControlTextColour);
        // DT_NOCLIP lets a glyph larger than the small box show whole.
        DrawTextW(context, CheckMark, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
      }
      text.left = box.right + scaled(TextInsetAt96Dpi);
    }
    const std::u16string& shown = state.texts[static_cast<size_t>(index)];
    // Set after the check mark, which has just put its own colour into the context.
    SetTextColor(context, highlighted ? HighlightTextColour : ControlTextColour);
    // DT_NOPREFIX draws an ampersand in an entry as it is, not as an underline for the next
    // letter.
    DrawTextW(context, shown.c_str(), static_cast<int>(shown.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(context, previous);
  EndPaint(window, &paint);
}

void Expanded_OnKey(HWND window, ExpandedState& state, WPARAM key) {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      Expanded_MoveCursor(window, state, state.cursor + (key == VK_UP ? -1 : 1));
      return;
    case VK_RETURN:
    case VK_SPACE:
      Expanded_Choose(window, state);
      return;
    case VK_ESCAPE:
      Expanded_End(window, state, false);
      return;
    default:
      return;
  }
}

// Turns the height of the tap into an entry: with top 3 and lines of 20, y = 45 gives 3 + 2 = 5. A
// tap below the last entry is ignored.
void Expanded_Tap(HWND window, ExpandedState& state, int y) {
  int index = state.top + y / Expanded_LineHeight();
  if (index < 0 || index >= Expanded_Count(state)) return;
  // The cursor has to move first, since Expanded_Choose acts on the cursor's line.
  Expanded_MoveCursor(window, state, index);
  Expanded_Choose(window, state);
}

LRESULT ExpandedListProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ExpandedState* state = Expanded_GetState(window);
  // Messages sent while the window is being created or destroyed find no state and get the default
  // handling.
  if (state == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_PAINT:
      Expanded_Paint(window, *state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_KEYDOWN:
      Expanded_OnKey(window, *state, wparam);
      return 0;
    case WM_LBUTTONDOWN:
      Expanded_Tap(window, *state, GET_Y_LPARAM(lparam));
      return 0;
    case WM_COMMAND:
      // The soft keys arrive here by command. OK takes the cursor's line in a single list and the
      // ticks in a multiple one.
      if (LOWORD(wparam) == IDOK) Expanded_End(window, *state, true);
      if (LOWORD(wparam) == IDCANCEL) Expanded_End(window, *state, false);
      return 0;
    // Counts as Cancel. The default handling would destroy the window, which is left to
    // run_expanded_list.
    case WM_CLOSE:
      Expanded_End(window, *state, false);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void register_expanded_list_class() {
  // Each run comes through here, so a class that is already registered is left alone.
  if (window::find_class(ExpandedListClass) != nullptr) return;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = ExpandedListProc;
  window_class.lpszClassName = ExpandedListClass;
  RegisterClassW(&window_class);
}

menus::BarDescription soft_keys() {
  // rfind with position 0 can match at the start alone, so "ru-RU" counts as Russian and a later
  // "ru" does not.
  bool russian = device_config().locale.rfind("ru", 0) == 0;
  menus::BarDescription description;
  description.menu = menus::create_menu();
  const std::pair<UINT, std::u16string> keys[] = {{IDOK, u"OK"},
                                                  {IDCANCEL, russian ? u"Отмена" : u"Cancel"}};
  // Each key becomes a bar button and a menu item under the same command, so ExpandedListProc
  // needs one branch for both.
  for (const auto& [command, label] : keys) {
    menus::BarButton button;
    button.command = command;
    button.label = label;
    button.style = TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE;
    description.buttons.push_back(button);
    AppendMenuW(description.menu, MF_STRING, command, label.c_str());
  }
  return description;
}

ExpandedState read_list(HWND list) {
  ExpandedState state;
  state.list = list;
  state.multiple = (GetWindowLongW(list, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  // A failed count is LB_ERR, which is negative, so the loop does not run and the copy stays
  // empty.
  for (int index = 0; index < count; ++index) {
    auto length = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, index, 0));
    // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, hence one unit more,
    // cut off again below: 7 letters need 8 units. A failed length gives an empty text, which
    // keeps later indexes in step with the list box.
    std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max(length, 0)));
    state.texts.push_back(std::move(text));
    state.chosen.push_back(SendMessageW(list, LB_GETSEL, index, 0) > 0);
  }
  state.cursor =
      static_cast<int>(SendMessageW(list, state.multiple ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
  if (state.cursor < 0) state.cursor = 0;
  return state;
}

// The user's choice goes to the list as the user's own: LBN_SELCHANGE when it changed.
void apply_choice(const ExpandedState& state) {
  if (!state.multiple) {
    // The list box sends LBN_SELCHANGE itself here, and not when the entry was already selected.
    SendMessageW(state.list, ListBoxSelectAsUser, static_cast<WPARAM>(state.cursor), 0);
    return;
  }
  // LB_SETSEL notifies nobody, so just the differing entries are written and one notification
  // follows for all of them. The caret is set before it, so the parent's handler finds the list in
  // its final state.
  bool changed = false;
  for (size_t index = 0; index < state.chosen.size(); ++index) {
    bool was = SendMessageW(state.list, LB_GETSEL, index, 0) > 0;
    if (was == state.chosen[index]) continue;
    SendMessageW(state.list, LB_SETSEL, state.chosen[index] ? TRUE : FALSE,
                 static_cast<LPARAM>(index));
    changed = true;
  }
  SendMessageW(state.list, LB_SETCARETINDEX, static_cast<WPARAM>(state.cursor), 0);
  if (changed) SendMessageW(state.list, ListBoxSelectionChanged, 0, 0);
}

}  // namespace

// Returns once the user has finished, the window is gone and an accepted choice has been applied.
void run_expanded_list(HWND list, const std::u16string& title) {
  if (window::find_window(list) == nullptr) return;
  register_expanded_list_class();
  ExpandedState state = read_list(list);
  HWND owner = window::top_level_of(list);
  std::u16string caption = title;
  if (caption.empty() && owner != nullptr) {
    int length = GetWindowTextLengthW(owner);
    caption.assign(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
    GetWindowTextW(owner, caption.data(), length + 1);
    caption.resize(static_cast<size_t>(std::max(length, 0)));
  }
  RECT area = display::current_layout().client_area();
  HWND window = CreateWindowExW(0, ExpandedListClass, caption.c_str(), WS_POPUP, area.left,
                                area.top, area.right - area.left, area.bottom - area.top, owner,
                                nullptr, nullptr, nullptr);
  if (window == nullptr) return;
  // A pointer to a local is enough because this function stays in the modal loop for as long as
  // the window uses it.
  SetWindowLongW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  menus::create_menu_bar(window, soft_keys());
  // Moves the cursor nowhere, but scrolls a selection far down the list into view. It needs the
  // window's client height, so it comes after the creation.
  Expanded_MoveCursor(window, state, state.cursor);

  // Remembers whether the owner was enabled, so that one already disabled by something else is not
  // enabled at the end.
  bool disabled_owner = owner != nullptr && IsWindowEnabled(owner);
  if (disabled_owner) EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  window::run_modal_loop([&] { return state.ended || window::find_window(window) == nullptr; });
  // The owner is enabled before the window goes, because Windows does not hand activation back to
  // a disabled window.
  if (disabled_owner && window::find_window(owner) != nullptr) EnableWindow(owner, TRUE);
  if (window::find_window(window) != nullptr) {
    // Detaches the state first, so the messages sent during destruction do not reach it.
    SetWindowLongW(window, GWL_USERDATA, 0);
    DestroyWindow(window);
  }
  // The list may have been destroyed while the loop ran, so its handle is looked up again. If the
  // window vanished without an ending, accepted is still false and nothing is applied.
  if (state.accepted && window::find_window(list) != nullptr) apply_choice(state);
}

}  // namespace corv::controls
