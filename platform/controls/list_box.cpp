// The LISTBOX control: texts with item data, one selection or many, one line (a
// spinner's buddy) or a list of lines.
#include <algorithm>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "controls/control_paint.h"
#include "controls/controls.h"
#include "corv/controls.h"
#include "window/window_system.h"

namespace {

using namespace corv::controls;

// The sizes here are pixels at 96 dpi and go through scaled() before use.
constexpr int LinePaddingAt96Dpi = 2;
constexpr int TextInsetAt96Dpi = 2;
constexpr int CheckBoxSideAt96Dpi = 11;
constexpr const WCHAR* CheckMark = u"\u2713";

struct ListEntry {
  std::u16string text;
  LPARAM data = 0;        // LB_SETITEMDATA's
  bool selected = false;  // multiple selection: this entry is selected
};

// One per window, made in WM_CREATE and deleted in WM_NCDESTROY. The list's style decides where a
// selection lives: in selection for a single list, in the entries' selected flags for a multiple
// one, where selection stays -1. caret is 0 in an empty list and otherwise a valid index. The
// spinner and font handles are borrowed and never destroyed here.
struct ListBoxState {
  std::vector<ListEntry> entries;
  int selection = -1;      // single selection: the selected entry, -1 for none
  int caret = 0;           // the entry the keys act on (multiple selection: the one shown)
  int top = 0;             // the first entry shown in a list of several lines
  HWND spinner = nullptr;  // the up-down attached to it: it then shows one entry
  HFONT font = nullptr;    // WM_SETFONT's; null draws with the system font
  bool focused = false;    // it has the keyboard focus
};

// The pointer sits at offset 0 of the window's extra bytes. It is null before WM_CREATE has run
// and after WM_NCDESTROY, so the handlers below test for it.
ListBoxState* ListBox_GetState(HWND window) {
  return reinterpret_cast<ListBoxState*>(GetWindowLongW(window, 0));
}

DWORD ListBox_Style(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// Extended selection is treated just like multiple selection: each entry toggles by itself.
bool ListBox_IsMultiple(HWND window) {
  return (ListBox_Style(window) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

int ListBox_Count(const ListBoxState& state) { return static_cast<int>(state.entries.size()); }

// Takes the wide type so that a message parameter is checked before it is narrowed to int.
bool ListBox_Valid(const ListBoxState& state, intptr_t index) {
  return index >= 0 && index < ListBox_Count(state);
}

int ListBox_LineHeight(const ListBoxState& state) {
  return static_cast<int>(text_size(state.font, u"", 0).cy) + scaled(LinePaddingAt96Dpi);
}

// A spinner's buddy, or a list too low for two lines, shows only one entry.
bool ListBox_IsOneLine(HWND window, const ListBoxState& state) {
  // The up-down may have been destroyed since it was attached, in which case the height decides
  // again.
  if (state.spinner != nullptr && corv::window::find_window(state.spinner) != nullptr) return true;
  RECT client{};
  GetClientRect(window, &client);
  // With lines of 18 pixels, a client 35 high shows one entry and a client 36 high becomes a list
  // of lines.
  return client.bottom - client.top < 2 * ListBox_LineHeight(state);
}

int ListBox_VisibleLines(HWND window, const ListBoxState& state) {
  RECT client{};
  GetClientRect(window, &client);
  // A line cut off at the bottom is not counted, so keeping the caret visible means showing it
  // whole. The minimum of 1 covers a control lower than one line.
  return std::max(1, static_cast<int>(client.bottom / ListBox_LineHeight(state)));
}

// The one place that knows which of the two selection stores applies; painting and LB_GETSEL both
// ask here.
bool ListBox_IsSelected(HWND window, const ListBoxState& state, int index) {
  if (!ListBox_Valid(state, index)) return false;
  return ListBox_IsMultiple(window) ? state.entries[static_cast<size_t>(index)].selected
                                    : state.selection == index;
}

void ListBox_Redraw(HWND window) { InvalidateRect(window, nullptr, FALSE); }

void ListBox_Notify(HWND window, WORD code) {
  // A list without LBS_NOTIFY changes silently; its parent has to ask for the selection.
  if ((ListBox_Style(window) & LBS_NOTIFY) != 0) notify_parent(window, code);
}

// The entry shown by a one-line list: the selection, or the caret's in a multiple list.
int ListBox_ShownEntry(HWND window, const ListBoxState& state) {
  // May be -1 in a single list without a selection, or 0 in an empty multiple one, so the caller
  // checks the index before painting.
  return ListBox_IsMultiple(window) ? state.caret : state.selection;
}

// Scrolls by the least that shows the caret: with 4 visible lines, top 0 and caret 6, top becomes
// 3. The last clamp keeps the final page full: 10 entries allow a top of at most 6, and fewer
// entries than lines force it to 0.
void ListBox_KeepCaretVisible(HWND window, ListBoxState& state) {
  int lines = ListBox_VisibleLines(window, state);
  if (state.caret < state.top) state.top = state.caret;
  if (state.caret >= state.top + lines) state.top = state.caret - lines + 1;
  state.top = std::clamp(state.top, 0, std::max(0, ListBox_Count(state) - lines));
}

void ListBox_PaintEntry(HWND window, const ListBoxState& state, HDC context, int index, RECT line,
                        bool highlighted) {
  COLORREF text_colour = IsWindowEnabled(window) ? GetTextColor(context) : DisabledTextColour;
  if (highlighted) {
    fill_colour(context, line, HighlightColour);
    text_colour = HighlightTextColour;
  }
  RECT text = line;
  text.left += scaled(TextInsetAt96Dpi);
  if (ListBox_IsMultiple(window) && ListBox_IsOneLine(window, state)) {
    // The one entry of a multiple-selection spinner carries its check box.
    int side = std::min<int>(scaled(CheckBoxSideAt96Dpi), line.bottom - line.top);
    int top = line.top + (line.bottom - line.top - side) / 2;
    RECT box{text.left, top, text.left + side, top + side};
    fill_colour(context, box, RGB(255, 255, 255));
    fill_frame(context, box, ControlFrameColour, 1);
    if (ListBox_IsSelected(window, state, index)) {
      // The box is white even on a highlighted line, so the mark takes the normal text colour and
      // not the highlight's.
      SetTextColor(context, ControlTextColour);
      DrawTextW(context, CheckMark, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    text.left = box.right + scaled(TextInsetAt96Dpi);
  }
  const std::u16string& shown = state.entries[static_cast<size_t>(index)].text;
  // Comes after the check mark, which may have changed the context's colour.
  SetTextColor(context, text_colour);
  DrawTextW(context, shown.c_str(), static_cast<int>(shown.size()), &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void ListBox_Paint(HWND window, const ListBoxState& state, HDC context) {
  RECT client{};
  GetClientRect(window, &client);
  fill_with_parent_colours(window, context, WM_CTLCOLORLISTBOX, client);
  SetBkMode(context, TRANSPARENT);
  // Stays null when no font was set, and then there is nothing to put back at the end.
  HGDIOBJ previous_font = state.font != nullptr ? SelectObject(context, state.font) : nullptr;
  if (ListBox_IsOneLine(window, state)) {
    // The focused spinner shows its entry highlighted, as the handheld marks the focus.
    int shown = ListBox_ShownEntry(window, state);
    // The highlight fills the control even when no entry is selected, so the focus can still be
    // seen.
    if (state.focused) fill_colour(context, client, HighlightColour);
    if (ListBox_Valid(state, shown)) {
      ListBox_PaintEntry(window, state, context, shown, client, state.focused);
    }
  } else {
    int height = ListBox_LineHeight(state);
    for (int index = state.top; index < ListBox_Count(state); ++index) {
      int top = (index - state.top) * height;
      // Compares the line's upper edge, so the last line may be drawn in part.
      if (top >= client.bottom) break;
      RECT line{0, top, client.right, top + height};
      ListBox_PaintEntry(window, state, context, index, line,
                         ListBox_IsSelected(window, state, index));
      // In a list of lines the fill marks the selection, so the caret gets a frame instead. On a
      // selected line the frame takes the text's colour, as the highlight colour would vanish in
      // the fill.
      if (state.focused && index == state.caret) {
        fill_frame(context, line,
                   ListBox_IsSelected(window, state, index) ? HighlightTextColour : HighlightColour,
                   1);
      }
    }
  }
  if (previous_font != nullptr) SelectObject(context, previous_font);
}

void ListBox_OnPaint(HWND window, ListBoxState* state) {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  if (context == nullptr) return;
  // Without a state nothing is drawn, but BeginPaint and EndPaint still run: they validate the
  // window, and without them WM_PAINT would keep coming.
  if (state != nullptr) ListBox_Paint(window, *state, context);
  EndPaint(window, &paint);
}

LRESULT ListBox_InsertString(HWND window, ListBoxState* state, intptr_t index, LPCWSTR text) {
  if (state == nullptr) return LB_ERR;
  // -1 appends, which is how LB_ADDSTRING uses this method. An index equal to the count is
  // accepted too and means the same place.
  if (index == -1) index = ListBox_Count(*state);
  if (index < 0 || index > ListBox_Count(*state)) return LB_ERR;
  ListEntry entry;
  // A null text becomes an empty entry, not an error.
  if (text != nullptr) entry.text = text;
  state->entries.insert(state->entries.begin() + index, std::move(entry));
  // The selection and the caret stay on the entries they were on.
  if (state->selection >= index) ++state->selection;
  // With the caret on 2, an insertion at 1 moves it to 3. The count test is for the first entry of
  // an empty list: the caret is already 0 there and must not become 1.
  if (state->caret >= index && ListBox_Count(*state) > 1) ++state->caret;
  ListBox_Redraw(window);
  return index;
}

// Returns the number of entries left. A multiple list's flags need no adjusting, since they are
// stored in the entries.
LRESULT ListBox_DeleteString(HWND window, ListBoxState* state, intptr_t index) {
  if (state == nullptr || !ListBox_Valid(*state, index)) return LB_ERR;
  state->entries.erase(state->entries.begin() + index);
  // Deleting the selected entry leaves none selected, and the parent is not notified.
  if (state->selection == index) {
    state->selection = -1;
  } else if (state->selection > index) {
    --state->selection;
  }
  if (state->caret > index) --state->caret;
  // A caret on the deleted entry keeps its index and so lands on the following one. If that was
  // the last entry it steps back: of 3 entries, deleting number 2 with the caret on it leaves the
  // caret on 1.
  state->caret = std::clamp(state->caret, 0, std::max(0, ListBox_Count(*state) - 1));
  state->top = std::clamp(state->top, 0, std::max(0, ListBox_Count(*state) - 1));
  ListBox_Redraw(window);
  return ListBox_Count(*state);
}

// Drops the entries and the positions that refer to them; the font, the attached up-down and the
// focus stay.
void ListBox_ResetContent(HWND window, ListBoxState* state) {
  if (state == nullptr) return;
  state->entries.clear();
  state->selection = -1;
  state->caret = 0;
  state->top = 0;
  ListBox_Redraw(window);
}

// The program's way to select: no LBN_SELCHANGE follows, unlike ListBox_SelectAsUser.
LRESULT ListBox_SetCurSel(HWND window, ListBoxState* state, intptr_t index) {
  if (state == nullptr || ListBox_IsMultiple(window)) return LB_ERR;
  // An index outside the list, -1 included, clears the selection. The result is LB_ERR even when
  // clearing was what the caller wanted.
  if (!ListBox_Valid(*state, index)) {
    state->selection = -1;
    ListBox_Redraw(window);
    return LB_ERR;
  }
  // The caret goes along, so the arrow keys continue from the new selection.
  state->selection = state->caret = static_cast<int>(index);
  ListBox_KeepCaretVisible(window, *state);
  ListBox_Redraw(window);
  return index;
}

LRESULT ListBox_GetCurSel(HWND window, const ListBoxState* state) {
  if (state == nullptr) return LB_ERR;
  // A multiple list has no single selection and answers with its caret.
  if (ListBox_IsMultiple(window)) return ListBox_Count(*state) > 0 ? state->caret : LB_ERR;
  return state->selection >= 0 ? state->selection : LB_ERR;
}

// Sends no notification, so a caller can change several entries and then report them once with
// ListBoxSelectionChanged.
LRESULT ListBox_SetSel(HWND window, ListBoxState* state, bool select, intptr_t index) {
  if (state == nullptr || !ListBox_IsMultiple(window)) return LB_ERR;
  // -1 sets or clears the whole list.
  if (index == -1) {
    for (ListEntry& entry : state->entries) entry.selected = select;
  } else if (ListBox_Valid(*state, index)) {
    state->entries[static_cast<size_t>(index)].selected = select;
  } else {
    return LB_ERR;
  }
  ListBox_Redraw(window);
  return LB_OKAY;
}

// An invalid index gives LB_ERR, which is -1 and not 0, so callers must compare with > 0 instead
// of testing for nonzero.
LRESULT ListBox_GetSel(HWND window, const ListBoxState* state, intptr_t index) {
  if (state == nullptr || !ListBox_Valid(*state, index)) return LB_ERR;
  return ListBox_IsSelected(window, *state, static_cast<int>(index)) ? 1 : 0;
}

LRESULT ListBox_GetSelCount(HWND window, const ListBoxState* state) {
  if (state == nullptr || !ListBox_IsMultiple(window)) return LB_ERR;
  return std::count_if(state->entries.begin(), state->entries.end(),
                       [](const ListEntry& entry) { return entry.selected; });
}

// The buffer's size is not known here: the caller must provide the LB_GETTEXTLEN length plus one
// unit for the null.
LRESULT ListBox_GetText(const ListBoxState* state, intptr_t index, LPWSTR buffer) {
  if (state == nullptr || !ListBox_Valid(*state, index) || buffer == nullptr) return LB_ERR;
  const std::u16string& text = state->entries[static_cast<size_t>(index)].text;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<LRESULT>(text.size());
}

// Compares whole texts with case folded on both sides, and searches in a circle from the entry
// behind after. With 5 entries and after 3 the order is 4, 0, 1, 2, 3, so the starting entry is
// tried last. An invalid after, such as -1, starts at entry 0.
LRESULT ListBox_FindStringExact(const ListBoxState* state, intptr_t after, LPCWSTR text) {
  if (state == nullptr || text == nullptr || state->entries.empty()) return LB_ERR;
  std::u16string wanted = corv::fold_case(text);
  int count = ListBox_Count(*state);
  int start = ListBox_Valid(*state, after) ? static_cast<int>(after) : -1;
  for (int step = 1; step <= count; ++step) {
    int index = (start + step) % count;
    if (corv::fold_case(state->entries[static_cast<size_t>(index)].text) == wanted) return index;
  }
  return LB_ERR;
}

// The user's selection of an entry: the keys, a tap, an up-down or the expanded list.
void ListBox_SelectAsUser(HWND window, ListBoxState* state, int index) {
  if (state == nullptr || !ListBox_Valid(*state, index)) return;
  state->caret = index;
  ListBox_KeepCaretVisible(window, *state);
  ListBox_Redraw(window);
  // In a multiple list this moves just the caret; ticking is ListBox_ToggleCaret's work. In a
  // single list, choosing the selected entry again is no change and sends nothing.
  if (ListBox_IsMultiple(window) || state->selection == index) return;
  state->selection = index;
  // Comes last, so a parent that asks for the selection in its handler gets the new one.
  ListBox_Notify(window, LBN_SELCHANGE);
}

void ListBox_ToggleCaret(HWND window, ListBoxState* state) {
  // The caret is 0 even in an empty list, so this check is what stops a toggle there.
  if (state == nullptr || !ListBox_Valid(*state, state->caret)) return;
  ListEntry& entry = state->entries[static_cast<size_t>(state->caret)];
  entry.selected = !entry.selected;
  ListBox_Redraw(window);
  ListBox_Notify(window, LBN_SELCHANGE);
}

// A one-line list answers false at once, which leaves Up and Down to the dialog for moving the
// focus.
bool ListBox_CanMoveCaret(HWND window, const ListBoxState& state, WPARAM key) {
  if (ListBox_IsOneLine(window, state)) return false;
  if (key == VK_UP) return state.caret > 0;
  if (key == VK_DOWN) return state.caret < ListBox_Count(state) - 1;
  return false;
}

// A handle alone proves nothing, because the up-down can be destroyed before the list.
bool ListBox_HasSpinner(const ListBoxState& state) {
  return state.spinner != nullptr && corv::window::find_window(state.spinner) != nullptr;
}

bool ListBox_SpinnerExpands(const ListBoxState& state) {
  return ListBox_HasSpinner(state) &&
         (GetWindowLongW(state.spinner, GWL_STYLE) & UDS_EXPANDABLE) != 0;
}

// Which keys it keeps from the dialog: Up and Down while the caret can move within a list
// of lines (at its ends they move the focus on), Left and Right for its up-down, Enter
// for the expanded list or a multiple selection's toggle.
LRESULT ListBox_DialogCode(HWND window, const ListBoxState* state, WPARAM key) {
  if (state == nullptr) return 0;
  // Must agree with ListBox_OnKey, which uses the same test; a key claimed here but ignored there
  // would be lost to the dialog.
  if ((key == VK_UP || key == VK_DOWN) && ListBox_CanMoveCaret(window, *state, key))
    return DLGC_WANTARROWS;
  if ((key == VK_LEFT || key == VK_RIGHT) && ListBox_HasSpinner(*state)) return DLGC_WANTARROWS;
  if (key == VK_RETURN && (ListBox_SpinnerExpands(*state) || ListBox_IsMultiple(window)))
    return DLGC_WANTALLKEYS;
  return DLGC_WANTCHARS;
}

void ListBox_OnKey(HWND window, ListBoxState* state, WPARAM key) {
  if (state == nullptr || !IsWindowEnabled(window)) return;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
      // The list does not step by itself: the attached up-down gets the key and decides what to do
      // with it.
      if (ListBox_HasSpinner(*state)) SendMessageW(state->spinner, WM_KEYDOWN, key, 0);
      return;
    case VK_RETURN:
      // The expanded list has precedence over the toggle, so in an expandable multiple list Enter
      // opens it and Space ticks the entry shown.
      if (ListBox_SpinnerExpands(*state)) {
        SendMessageW(state->spinner, WM_KEYDOWN, key, 0);
      } else if (ListBox_IsMultiple(window)) {
        ListBox_ToggleCaret(window, state);
      }
      return;
    case VK_SPACE:
      if (ListBox_IsMultiple(window)) ListBox_ToggleCaret(window, state);
      return;
    case VK_UP:
    case VK_DOWN:
      if (ListBox_CanMoveCaret(window, *state, key))
        ListBox_SelectAsUser(window, state, state->caret + (key == VK_UP ? -1 : 1));
      return;
    default:
      return;
  }
}

// A tap focuses the list; on a line it selects (toggles) that entry; on a spinner that
// already has the focus it opens the expanded list.
void ListBox_Tap(HWND window, ListBoxState* state, int y) {
  if (state == nullptr) return;
  // Read before SetFocus, because WM_SETFOCUS arrives during that call and sets focused. Read
  // later it would be true on the first tap as well, and that tap would open the expanded list.
  bool had_focus = state->focused;
  SetFocus(window);
  if (ListBox_IsOneLine(window, *state)) {
    if (had_focus && ListBox_SpinnerExpands(*state))
      SendMessageW(state->spinner, WM_KEYDOWN, VK_RETURN, 0);
    return;
  }
  // With top 4 and lines of 18, a tap at y = 40 gives 4 + 2 = 6. Below the last entry the tap has
  // done no more than set the focus.
  int index = state->top + y / ListBox_LineHeight(*state);
  if (!ListBox_Valid(*state, index)) return;
  ListBox_SelectAsUser(window, state, index);
  // Works on the caret that the line above has just moved. As ListBox_SelectAsUser is silent for a
  // multiple list, one tap sends one LBN_SELCHANGE.
  if (ListBox_IsMultiple(window)) ListBox_ToggleCaret(window, state);
}

void ListBox_AttachSpinner(HWND window, ListBoxState* state, HWND spinner) {
  if (state == nullptr) return;
  // A null handle detaches the up-down, and the height alone then decides between one line and
  // several.
  state->spinner = spinner;
  ListBox_Redraw(window);
}

LRESULT ListBoxWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ListBoxState* state = ListBox_GetState(window);
  // Most list box messages carry the entry in wparam. The signed type turns an all-ones value back
  // into -1, which insertion and search rely on.
  auto index = static_cast<intptr_t>(wparam);
  switch (message) {
    case WM_CREATE:
      SetWindowLongW(window, 0, reinterpret_cast<LONG_PTR>(new ListBoxState));
      return 0;
    case WM_NCDESTROY:
      delete state;
      // Clearing the slot makes later messages see no state instead of a deleted one.
      SetWindowLongW(window, 0, 0);
      return 0;
    case WM_PAINT:
      ListBox_OnPaint(window, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting fills the whole control
    case WM_SETFONT:
      if (state != nullptr) state->font = reinterpret_cast<HFONT>(wparam);
      // The low word of lparam says whether the sender wants a redraw now.
      if (LOWORD(lparam) != 0) ListBox_Redraw(window);
      return 0;
    case WM_GETFONT:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_ENABLE:
      ListBox_Redraw(window);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (state != nullptr) state->focused = message == WM_SETFOCUS;
      ListBox_Redraw(window);
      // The up-down is repainted together with its list whenever the focus comes or goes.
      if (state != nullptr && ListBox_HasSpinner(*state))
        InvalidateRect(state->spinner, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      return ListBox_DialogCode(window, state, wparam);
    case WM_KEYDOWN:
      ListBox_OnKey(window, state, wparam);
      return 0;
    case WM_LBUTTONDOWN:
      ListBox_Tap(window, state, GET_Y_LPARAM(lparam));
      return 0;
    case LB_ADDSTRING:
      return ListBox_InsertString(window, state, -1, reinterpret_cast<LPCWSTR>(lparam));
    case LB_INSERTSTRING:
      return ListBox_InsertString(window, state, index, reinterpret_cast<LPCWSTR>(lparam));
    case LB_DELETESTRING:
      return ListBox_DeleteString(window, state, index);
    case LB_RESETCONTENT:
      ListBox_ResetContent(window, state);
      return 0;
    case LB_GETCOUNT:
      return state != nullptr ? ListBox_Count(*state) : 0;
    case LB_SETCURSEL:
      return ListBox_SetCurSel(window, state, index);
    case LB_GETCURSEL:
      return ListBox_GetCurSel(window, state);
    case LB_SETSEL:
      // Here wparam is the new state and lparam the entry, the reverse of what the other messages
      // lead one to expect.
      return ListBox_SetSel(window, state, wparam != 0, lparam);
    case LB_GETSEL:
      return ListBox_GetSel(window, state, index);
    case LB_GETSELCOUNT:
      return ListBox_GetSelCount(window, state);
    case LB_GETTEXT:
      return ListBox_GetText(state, index, reinterpret_cast<LPWSTR>(lparam));
    case LB_GETTEXTLEN:
      if (state == nullptr || !ListBox_Valid(*state, index)) return LB_ERR;
      return static_cast<LRESULT>(state->entries[static_cast<size_t>(index)].text.size());
    case LB_SETITEMDATA:
      if (state == nullptr || !ListBox_Valid(*state, index)) return LB_ERR;
      state->entries[static_cast<size_t>(index)].data = lparam;
      return LB_OKAY;
    case LB_GETITEMDATA:
      if (state == nullptr || !ListBox_Valid(*state, index)) return LB_ERR;
      return state->entries[static_cast<size_t>(index)].data;
    case LB_FINDSTRINGEXACT:
      return ListBox_FindStringExact(state, index, reinterpret_cast<LPCWSTR>(lparam));
    case LB_GETTOPINDEX:
      return state != nullptr ? state->top : 0;
    case LB_SETTOPINDEX:
      if (state == nullptr || !ListBox_Valid(*state, index)) return LB_ERR;
      // Taken as given, without the full-page limit of ListBox_KeepCaretVisible, so even the last
      // entry can be put at the top.
      state->top = static_cast<int>(index);
      ListBox_Redraw(window);
      return LB_OKAY;
    // Moves the caret and scrolls to it without touching the selection or notifying the parent.
    case LB_SETCARETINDEX:
      if (state == nullptr || !ListBox_Valid(*state, index)) return LB_ERR;
      state->caret = static_cast<int>(index);
      ListBox_KeepCaretVisible(window, *state);
      ListBox_Redraw(window);
      return LB_OKAY;
    case LB_GETCARETINDEX:
      // An empty list reports LB_ERR although its caret field holds 0.
      return state != nullptr && !state->entries.empty() ? state->caret : LB_ERR;
    case ListBoxAttachSpinner:
      ListBox_AttachSpinner(window, state, reinterpret_cast<HWND>(wparam));
      return 0;
    case ListBoxSelectAsUser:
      ListBox_SelectAsUser(window, state, static_cast<int>(index));
      return 0;
    // The entries were already changed with LB_SETSEL; this adds the one notification that those
    // messages leave out.
    case ListBoxSelectionChanged:
      ListBox_Redraw(window);
      ListBox_Notify(window, LBN_SELCHANGE);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

namespace corv::controls {

void register_list_box_class() { register_control_class(WC_LISTBOX, ListBoxWindowProc); }

}  // namespace corv::controls
