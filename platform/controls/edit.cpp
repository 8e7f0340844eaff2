// The EDIT control: one line of text with a caret, a selection and a character limit.
#include <algorithm>
#include <string>

#include "controls/control_paint.h"
#include "controls/controls.h"
#include "corv/controls.h"
#include "window/window_system.h"

namespace {

using namespace corv::controls;

// Runs a single-line text field whose whole state hangs off the window's extra slot. The window
// procedure fetches that state for each message and passes it to a handler. Handlers that change
// the text, caret or focus finish through Edit_Changed, which scrolls the caret into view and asks
// for a repaint; drawing itself waits for WM_PAINT. Typing and erasing share
// Edit_ReplaceSelection, where the limits are enforced. The parent is notified after the state has
// been updated, because its handler may call straight back into the control.
constexpr size_t DefaultLimit = 32767;
constexpr size_t LargestLimit = 0x7FFFFFFE;
constexpr int PaddingAt96Dpi = 2;
constexpr WCHAR BackspaceCharacter = 8;
constexpr WCHAR FirstPrintable = 0x20;

// Made in WM_CREATE and deleted in WM_NCDESTROY. Caret and anchor must never exceed text.size(),
// and either may be the smaller, so code that needs an ordered range uses Edit_SelectionStart and
// Edit_SelectionEnd.
struct EditState {
  std::u16string text;          // the whole text, kept here rather than as the window's title
  size_t caret = 0;             // where typing goes: an index between characters
  size_t anchor = 0;            // the other end of the selection; equal to caret: none
  size_t limit = DefaultLimit;  // the most characters the user may type
  int scroll = 0;               // pixels of text scrolled off to the left (ES_AUTOHSCROLL)
  HFONT font = nullptr;         // WM_SETFONT's; null draws with the system font
  bool focused = false;         // it has the keyboard focus: caret and selection shown
};

// Null until WM_CREATE has stored the state and again after WM_NCDESTROY, which is why the
// handlers test for it.
EditState* Edit_GetState(HWND window) {
  return reinterpret_cast<EditState*>(GetWindowLongW(window, 0));
}

DWORD Edit_Style(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

size_t Edit_SelectionStart(const EditState& state) { return std::min(state.caret, state.anchor); }
size_t Edit_SelectionEnd(const EditState& state) { return std::max(state.caret, state.anchor); }

// Where the text starts and ends inside the frame.
RECT Edit_TextArea(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // A bordered control gives up one more pixel on each side, for the frame that Edit_Paint draws.
  int inset = scaled(PaddingAt96Dpi) + ((Edit_Style(window) & WS_BORDER) != 0 ? 1 : 0);
  return RECT{client.left + inset, client.top, client.right - inset, client.bottom};
}

int Edit_TextWidth(const EditState& state, size_t count) {
  return count == 0 ? 0 : static_cast<int>(text_size(state.font, state.text, count).cx);
}

// With ES_AUTOHSCROLL the text moves so that the caret stays inside the control; it
// jumps by a quarter of the width, so typing does not scroll at every character.
void Edit_ScrollToCaret(HWND window, EditState& state) {
  if ((Edit_Style(window) & ES_AUTOHSCROLL) == 0) {
    state.scroll = 0;
    return;
  }
  RECT area = Edit_TextArea(window);
  int width = std::max<int>(area.right - area.left, 1);
  int caret_x = Edit_TextWidth(state, state.caret);
  if (caret_x < state.scroll) state.scroll = std::max(0, caret_x - width / 4);
  // With width 100, scroll 0 and the caret at 130, this gives 130 - 100 + 1 + 25 = 56, which puts
  // the caret at 74 and leaves room for more typing.
  if (caret_x > state.scroll + width - 1) state.scroll = caret_x - width + 1 + width / 4;
  int whole = Edit_TextWidth(state, state.text.size());
  // Stops the text scrolling further than its end needs. The extra 1 keeps a column for the caret
  // after the last character: if the text above is 130 wide in all, 56 is cut to 31 and the caret
  // lands on the last pixel, 99.
  state.scroll = std::clamp(state.scroll, 0, std::max(0, whole - width + 1));
  if (caret_x < state.scroll) state.scroll = caret_x;
}

void Edit_Changed(HWND window, EditState& state) {
  Edit_ScrollToCaret(window, state);
  InvalidateRect(window, nullptr, FALSE);
}

void Edit_Paint(HWND window, const EditState& state, HDC context) {
  RECT client{};
  GetClientRect(window, &client);
  fill_with_parent_colours(window, context, WM_CTLCOLOREDIT, client);
  // Read after the parent has answered WM_CTLCOLOREDIT, so a text colour it set is used; a
  // disabled control overrides it with grey.
  COLORREF text_colour = IsWindowEnabled(window) ? GetTextColor(context) : DisabledTextColour;
  if ((Edit_Style(window) & WS_BORDER) != 0) fill_frame(context, client, ControlFrameColour, 1);
  HGDIOBJ previous_font = state.font != nullptr ? SelectObject(context, state.font) : nullptr;
  RECT area = Edit_TextArea(window);
  int line_height = static_cast<int>(text_size(state.font, state.text, 0).cy);
  int top = area.top + (area.bottom - area.top - line_height) / 2;
  int left = area.left - state.scroll;

  // The text in three runs: before, inside and after the selection.
  size_t start = state.focused ? Edit_SelectionStart(state) : 0;
  // Without focus both ends are 0, so the first two runs are empty and the third draws the whole
  // text unhighlighted.
  size_t end = state.focused ? Edit_SelectionEnd(state) : 0;
  SetBkMode(context, TRANSPARENT);
  struct Run {
    size_t from, to;
    bool selected;
  };
  // For ten characters with 3 to 6 selected, the runs are 0-3, 3-6 and 6-10; empty ones are
  // skipped below.
  const Run runs[] = {{0, start, false}, {start, end, true}, {end, state.text.size(), false}};
  for (const Run& run : runs) {
    if (run.to <= run.from) continue;
    // Positions come from the width of the text up to the run, the same measure that places the
    // caret and resolves taps, so all three agree.
    int x = left + Edit_TextWidth(state, run.from);
    int right = left + Edit_TextWidth(state, run.to);
    if (run.selected) {
      // The band is cut to the text area by hand, since fill_colour does not clip as ExtTextOutW
      // does here.
      RECT band{std::max<LONG>(x, area.left), top, std::min<LONG>(right, area.right),
                top + line_height};
      fill_colour(context, band, HighlightColour);
    }
    SetTextColor(context, run.selected ? HighlightTextColour : text_colour);
    ExtTextOutW(context, x, top, ETO_CLIPPED, &area, state.text.c_str() + run.from,
                static_cast<UINT>(run.to - run.from), nullptr);
  }
  if (state.focused) {
    int caret_x = left + Edit_TextWidth(state, state.caret);
    if (caret_x >= area.left - 1 && caret_x <= area.right) {
      RECT caret{caret_x, top, caret_x + 1, top + line_height};
      fill_colour(context, caret, text_colour);
    }
  }
  if (previous_font != nullptr) SelectObject(context, previous_font);
}

void Edit_OnPaint(HWND window, EditState* state) {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  if (context == nullptr) return;
  // BeginPaint and EndPaint run even without a state, so the update region is validated and
  // WM_PAINT does not keep coming back.
  if (state != nullptr) Edit_Paint(window, *state, context);
  EndPaint(window, &paint);
}

LRESULT Edit_SetText(HWND window, EditState* state, LPCWSTR text) {
  if (state == nullptr) return FALSE;
  // The typing limit is not applied here, so the text can be longer than state->limit afterwards.
  state->text = text != nullptr ? std::u16string(text) : std::u16string();
  state->caret = state->anchor = state->text.size();
  state->scroll = 0;
  Edit_Changed(window, *state);
  // Sent for text set by the program too, so a parent that sets the text from its EN_CHANGE
  // handler comes back into this function.
  notify_parent(window, EN_CHANGE);
  return TRUE;
}

LRESULT Edit_GetText(const EditState* state, size_t capacity, LPWSTR buffer) {
  if (state == nullptr || buffer == nullptr || capacity == 0) return 0;
  // Capacity counts the terminating null: a capacity of 4 copies at most 3 characters, and the
  // returned count leaves the null out.
  size_t count = std::min(state->text.size(), capacity - 1);
  std::copy_n(state->text.begin(), count, buffer);
  buffer[count] = 0;
  return static_cast<LRESULT>(count);
}

LRESULT Edit_GetSelection(const EditState* state, DWORD* start, DWORD* end) {
  if (state == nullptr) return 0;
  size_t from = Edit_SelectionStart(*state);
  size_t to = Edit_SelectionEnd(*state);
  if (start != nullptr) *start = static_cast<DWORD>(from);
  if (end != nullptr) *end = static_cast<DWORD>(to);
  // The packed result has only 16 bits for each end, so larger positions are capped at 0xFFFF; the
  // pointers receive the uncapped values.
  WORD low = from > 0xFFFF ? 0xFFFF : static_cast<WORD>(from);
  WORD high = to > 0xFFFF ? 0xFFFF : static_cast<WORD>(to);
  return MAKELPARAM(low, high);
}

void Edit_SetSelection(HWND window, EditState* state, intptr_t start, intptr_t end) {
  if (state == nullptr) return;
  size_t length = state->text.size();
  // A start of -1 drops the selection where the caret stands, and end is ignored.
  if (start == -1) {
    state->anchor = state->caret;
  } else {
    auto clamp = [length](intptr_t position) {
      // A negative position means the end of the text, so 0 and -1 on five characters give anchor
      // 0 and caret 5, selecting everything. The two ends are not sorted, so the caret may come
      // before the anchor.
      return position < 0 ? length : std::min(static_cast<size_t>(position), length);
    };
    state->anchor = clamp(start);
    state->caret = clamp(end);
  }
  Edit_Changed(window, *state);
}

// Replaces the selection with what was typed; false when nothing changed.
bool Edit_ReplaceSelection(HWND window, EditState& state, const std::u16string& typed) {
  size_t start = Edit_SelectionStart(state);
  size_t end = Edit_SelectionEnd(state);
  if (start == end && typed.empty()) return false;
  // The edit is tried on a copy, so a refusal leaves text, caret and selection untouched.
  std::u16string changed = state.text;
  changed.replace(start, end - start, typed);
  // Pure deletions skip the checks, so text already over the limit can still be shortened.
  if (!typed.empty()) {
    // The limit, and without ES_AUTOHSCROLL the control's width, refuse what does not fit.
    bool too_wide = false;
    if ((Edit_Style(window) & ES_AUTOHSCROLL) == 0) {
      RECT area = Edit_TextArea(window);
      too_wide = text_size(state.font, changed, changed.size()).cx > area.right - area.left;
    }
    // The size is taken after the selection is gone: with limit 5, typing one character over two
    // selected in a full field gives 4 and is accepted.
    if (changed.size() > state.limit || too_wide) {
      notify_parent(window, EN_MAXTEXT);
      return false;
    }
  }
  state.text = std::move(changed);
  state.caret = state.anchor = start + typed.size();
  Edit_Changed(window, state);
  notify_parent(window, EN_CHANGE);
  return true;
}

void Edit_OnChar(HWND window, EditState* state, WCHAR character) {
  if (state == nullptr || !IsWindowEnabled(window)) return;
  if (character == BackspaceCharacter) {
    // Back erases the selection, or else the character before the caret.
    if (state->caret == state->anchor && state->caret > 0) state->anchor = state->caret - 1;
    // The character to erase has been made a selection: caret 3 gives anchor 2 and the range 2 to
    // 3. At the start of the text the range stays empty, so nothing changes and the parent is not
    // told.
    Edit_ReplaceSelection(window, *state, u"");
    return;
  }
  // Drops control characters such as Tab, Enter and Escape, which would otherwise be inserted as
  // text.
  if (character < FirstPrintable) return;
  Edit_ReplaceSelection(window, *state, std::u16string(1, character));
}

void Edit_MoveCaret(HWND window, EditState* state, int step) {
  if (state == nullptr) return;
  if (state->caret != state->anchor) {
    // A selection collapses to its end in the direction of the key.
    state->caret = step < 0 ? Edit_SelectionStart(*state) : Edit_SelectionEnd(*state);
  } else if (step < 0 && state->caret > 0) {
    --state->caret;
  } else if (step > 0 && state->caret < state->text.size()) {
    ++state->caret;
  }
  // The anchor follows the caret on each path, so no selection remains after an arrow key.
  state->anchor = state->caret;
  Edit_Changed(window, *state);
}

// A tap puts the caret at the nearest gap between characters.
void Edit_Tap(HWND window, EditState* state, int x) {
  if (state == nullptr) return;
  SetFocus(window);
  RECT area = Edit_TextArea(window);
  // Converts the tap to a distance from the start of the text. It follows SetFocus because gaining
  // focus runs Edit_ScrollToCaret, which can change the scroll.
  int wanted = x - area.left + state->scroll;
  size_t best = 0;
  int best_distance = std::abs(wanted);
  for (size_t count = 1; count <= state->text.size(); ++count) {
    int distance = std::abs(Edit_TextWidth(*state, count) - wanted);
    // On a tie the earlier gap wins. With gaps at 0, 8 and 16, a tap at 11 is 3 from the second
    // and 5 from the third, so the caret goes to 1; a tap at 12 also gives 1.
    if (distance < best_distance) {
      best = count;
      best_distance = distance;
    }
  }
  state->caret = state->anchor = best;
  Edit_Changed(window, *state);
}

void Edit_Focus(HWND window, EditState* state, bool focused) {
  if (state == nullptr) return;
  state->focused = focused;
  Edit_Changed(window, *state);
  notify_parent(window, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

// Left and Right move the caret; Up and Down stay with the dialog, to move the focus.
LRESULT Edit_DialogCode(WPARAM key) {
  // DLGC_HASSETSEL tells the dialog manager that the control understands EM_SETSEL, and
  // DLGC_WANTCHARS asks for WM_CHAR.
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL;
  if (key == VK_LEFT || key == VK_RIGHT) code |= DLGC_WANTARROWS;
  return code;
}

LRESULT EditWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  EditState* state = Edit_GetState(window);
  switch (message) {
    case WM_CREATE: {
      auto* made = new EditState;
      auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      // The window's creation name becomes the first text without passing through Edit_SetText, so
      // no EN_CHANGE is sent.
      if (creation != nullptr && creation->lpszName != nullptr) made->text = creation->lpszName;
      made->caret = made->anchor = made->text.size();
      SetWindowLongW(window, 0, reinterpret_cast<LONG_PTR>(made));
      return 0;
    }
    case WM_NCDESTROY:
      delete state;
      // Cleared so that a later message finds null rather than the deleted state.
      SetWindowLongW(window, 0, 0);
      return 0;
    case WM_PAINT:
      Edit_OnPaint(window, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting fills the whole control
    case WM_SETTEXT:
      return Edit_SetText(window, state, reinterpret_cast<LPCWSTR>(lparam));
    case WM_GETTEXT:
      return Edit_GetText(state, wparam, reinterpret_cast<LPWSTR>(lparam));
    case WM_GETTEXTLENGTH:
      return state != nullptr ? static_cast<LRESULT>(state->text.size()) : 0;
    case WM_SETFONT:
      // Only the handle is kept; the control does not delete the font, so it must outlive its use
      // here.
      if (state != nullptr) state->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam) != 0) InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Edit_Focus(window, state, message == WM_SETFOCUS);
      return 0;
    case WM_GETDLGCODE:
      return Edit_DialogCode(wparam);
    case WM_CHAR:
      Edit_OnChar(window, state, static_cast<WCHAR>(wparam));
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_LEFT || wparam == VK_RIGHT)
        Edit_MoveCaret(window, state, wparam == VK_LEFT ? -1 : 1);
      return 0;
    case WM_LBUTTONDOWN:
      Edit_Tap(window, state, GET_X_LPARAM(lparam));
      return 0;
    case EM_GETSEL:
      return Edit_GetSelection(state, reinterpret_cast<DWORD*>(wparam),
                               reinterpret_cast<DWORD*>(lparam));
    case EM_SETSEL:
      // The signed cast lets a wparam of -1 reach Edit_SetSelection as -1.
      Edit_SetSelection(window, state, static_cast<intptr_t>(wparam), lparam);
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. Text already present is not cut; the new limit counts
      // from the next typed character.
      if (state != nullptr)
        state->limit = wparam == 0 ? LargestLimit : std::min(wparam, LargestLimit);
      return 0;
    case EM_GETLIMITTEXT:
      return state != nullptr ? static_cast<LRESULT>(state->limit) : 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

namespace corv::controls {

void register_edit_class() { register_control_class(WC_EDIT, EditWindowProc); }

}  // namespace corv::controls
