// The list view in report view with one column: rows of a small icon and a text, one
// selected item, moved by the arrow keys and the stylus, sorted by text when asked.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "controls/control_paint.h"
#include "controls/controls.h"
#include "corv/controls.h"
#include "window/window_system.h"

namespace {

using corv::controls::ControlTextColour;
using corv::controls::fill_colour;
using corv::controls::fill_frame;
using corv::controls::HighlightColour;
using corv::controls::HighlightTextColour;
using corv::controls::paint_row_scroll_bar;
using corv::controls::row_scroll_bar;
using corv::controls::row_scroll_thumb;
using corv::controls::scaled;

constexpr COLORREF BackgroundColour = RGB(255, 255, 255);
constexpr COLORREF InactiveHighlightColour = RGB(192, 192, 192);
constexpr int MarginAt96Dpi = 2;
constexpr int IconGapAt96Dpi = 4;
constexpr int RowPaddingAt96Dpi = 4;
constexpr UINT StateBits = LVIS_FOCUSED | LVIS_SELECTED;
constexpr int NoItem = -1;
constexpr int ImageListKinds = 2;  // LVSIL_NORMAL and LVSIL_SMALL

struct ListViewItem {
  std::u16string text;
  std::u16string sort_key;  // the text folded, for LVS_SORTASCENDING
  int image = 0;            // in the small image list
  LPARAM data = 0;          // the program's value
  UINT state = 0;           // LVIS_FOCUSED, LVIS_SELECTED
};

struct ListViewColumn {
  std::u16string title;  // kept, not shown: there is no header
  int width = 0;         // pixels
};

// One per window, made at WM_CREATE and freed at WM_NCDESTROY. Both top and selection_mark are
// indexes into items, so code that adds or removes items has to keep them in step. The font stays
// the caller's; who owns the image lists depends on LVS_SHAREIMAGELISTS.
struct ListViewState {
  // In the order shown (sorted with LVS_SORTASCENDING); held by pointer so that inserting
  // into a long sorted list moves pointers, not records.
  std::vector<std::unique_ptr<ListViewItem>> items;
  std::vector<ListViewColumn> columns;          // the first one gives the text its width
  HIMAGELIST image_lists[ImageListKinds] = {};  // by LVSIL_*; only the small one is drawn
  DWORD extended_style = 0;                     // LVS_EX_*
  int top = 0;                                  // the first row shown
  int selection_mark = NoItem;                  // the item the user last selected
  bool focused = false;                         // it has the keyboard focus
  HFONT font = nullptr;                         // WM_SETFONT's; null draws with the system font
};

// The pointer lives in the window's extra bytes at offset 0. It is null before WM_CREATE has run
// and again after ListView_Destroy, which is why the message handlers test for null.
ListViewState* ListView_GetState(HWND window) {
  return reinterpret_cast<ListViewState*>(GetWindowLongW(window, 0));
}

DWORD ListView_Style(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// Covers the null state as well as the range, so a caller that has passed this test may use state
// and index without further checks.
bool ListView_IsItem(const ListViewState* state, int index) {
  return state != nullptr && index >= 0 && index < static_cast<int>(state->items.size());
}

void ListView_Redraw(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// ---- Geometry ---------------------------------------------------------------------------------

SIZE ListView_IconSize(const ListViewState& state) {
  // Stays 0 by 0 when there is no small image list to ask; the painting then starts the text at
  // the margin and leaves no icon gap.
  SIZE size{0, 0};
  int width = 0;
  int height = 0;
  if (ImageList_GetIconSize(state.image_lists[LVSIL_SMALL], &width, &height)) {
    size = SIZE{width, height};
  }
  return size;
}

// Measures the font in a memory context of its own, so it also works outside painting, as for a
// tap or a scroll. The taller of text and icon wins: with text 13 high, icons 16 high and a scaled
// padding of 4, a row is 20 pixels.
int ListView_RowHeight(const ListViewState& state) {
  HDC context = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = state.font != nullptr ? SelectObject(context, state.font) : nullptr;
  TEXTMETRICW metrics{};
  GetTextMetricsW(context, &metrics);
  if (previous != nullptr) SelectObject(context, previous);
  DeleteDC(context);
  return std::max<int>(metrics.tmHeight, ListView_IconSize(state).cy) + scaled(RowPaddingAt96Dpi);
}

// Counts whole rows: a client height of 110 with rows of 20 gives 5, though painting still shows
// part of a sixth. The minimum of 1 keeps paging and scrolling into view working in a view lower
// than one row.
int ListView_VisibleRows(HWND window, const ListViewState& state) {
  RECT client{};
  GetClientRect(window, &client);
  return std::max(1, static_cast<int>(client.bottom) / ListView_RowHeight(state));
}

// The bar needs both the WS_VSCROLL style and more items than fit, so it can come and go as items
// are inserted or the view is resized.
bool ListView_HasScrollBar(HWND window, const ListViewState& state) {
  return (ListView_Style(window) & WS_VSCROLL) != 0 &&
         static_cast<int>(state.items.size()) > ListView_VisibleRows(window, state);
}

RECT ListView_ScrollBar(HWND window, const ListViewState& state) {
  RECT client{};
  GetClientRect(window, &client);
  return row_scroll_bar(client, ListView_HasScrollBar(window, state));
}

RECT ListView_Thumb(HWND window, const ListViewState& state) {
  return row_scroll_thumb(ListView_ScrollBar(window, state), static_cast<int>(state.items.size()),
                          ListView_VisibleRows(window, state), state.top);
}

// The rows' right edge: the column's, or the view's (without its bar) when that is nearer.
int ListView_RowRight(HWND window, const ListViewState& state) {
  int right = ListView_ScrollBar(window, state).left;
  // Without columns the rows run up to the bar. Once one exists its width counts even when it is
  // 0, which leaves the rows no width.
  if (!state.columns.empty()) right = std::min(right, state.columns.front().width);
  return right;
}

// The largest top that still fills the view: 50 items with 10 visible give 40. When everything
// fits it is 0, so the list cannot scroll.
int ListView_MaxTop(HWND window, const ListViewState& state) {
  return std::max(0, static_cast<int>(state.items.size()) - ListView_VisibleRows(window, state));
}

// Clamps for its callers, so paging may pass a top below 0 or past the end. An unchanged top
// causes no repaint.
void ListView_ScrollTo(HWND window, ListViewState* state, int top) {
  top = std::clamp(top, 0, ListView_MaxTop(window, *state));
  if (top == state->top) return;
  state->top = top;
  ListView_Redraw(window);
}

// ---- Painting ---------------------------------------------------------------------------------

void ListView_PaintRow(HWND window, const ListViewState& state, HDC context, int index,
                       const RECT& row) {
  const ListViewItem& item = *state.items[static_cast<size_t>(index)];
  // The selection is hidden while the view lacks the focus, unless LVS_SHOWSELALWAYS is set. The
  // item keeps its state bit either way; this decides the drawing alone.
  bool show_selection = (item.state & LVIS_SELECTED) != 0 &&
                        (state.focused || (ListView_Style(window) & LVS_SHOWSELALWAYS) != 0);
  SIZE icon = ListView_IconSize(state);
  int icon_left = row.left + scaled(MarginAt96Dpi);
  int text_left = icon.cx > 0 ? icon_left + icon.cx + scaled(IconGapAt96Dpi) : icon_left;
  RECT text{text_left, row.top, row.right, row.bottom};
  SIZE extent{};
  // Measured in the font that ListView_Paint has selected into the context, so the label's
  // highlight matches the text drawn below.
  GetTextExtentPoint32W(context, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
  // Full-row select highlights the row; otherwise only the text's label.
  RECT highlight = (state.extended_style & LVS_EX_FULLROWSELECT) != 0
                       ? row
                       : RECT{text_left - 1, row.top,
                              std::min<LONG>(row.right, text_left + extent.cx + 1), row.bottom};
  if (show_selection) {
    fill_colour(context, highlight, state.focused ? HighlightColour : InactiveHighlightColour);
  }
  // An image index past the end of the list draws nothing, yet the text keeps its indent because
  // that depends on the icon size alone. The icon is centred vertically: 16 pixels in a row of 20
  // start 2 below the row's top.
  if (icon.cx > 0 && ImageList_GetImageCount(state.image_lists[LVSIL_SMALL]) > item.image) {
    ImageList_Draw(state.image_lists[LVSIL_SMALL], item.image, context, icon_left,
                   row.top + (row.bottom - row.top - icon.cy) / 2, ILD_TRANSPARENT);
  }
  SetTextColor(context, show_selection && state.focused ? HighlightTextColour : ControlTextColour);
  // DT_NOPREFIX shows an ampersand as itself instead of underlining the next letter, and
  // DT_END_ELLIPSIS marks text too wide for the row.
  DrawTextW(context, item.text.c_str(), static_cast<int>(item.text.size()), &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  // A focused item that is not highlighted gets a frame instead, so the keyboard position stays
  // visible after the selection has been taken from it.
  if (state.focused && (item.state & LVIS_FOCUSED) != 0 && !show_selection) {
    fill_frame(context, highlight, HighlightColour, 1);
  }
}

void ListView_PaintScrollBar(HWND window, const ListViewState& state, HDC context) {
  if (!ListView_HasScrollBar(window, state)) return;
  paint_row_scroll_bar(context, ListView_ScrollBar(window, state), ListView_Thumb(window, state));
}

// Fills the whole client area first, which is what lets WM_ERASEBKGND skip erasing. Rows are then
// drawn from top downwards until one would start below the view, so the last may be cut off. The
// previous font goes back into the context before it is released.
void ListView_Paint(HWND window, const ListViewState* state, HDC context) {
  RECT client{};
  GetClientRect(window, &client);
  fill_colour(context, client, BackgroundColour);
  if (state == nullptr) return;
  HGDIOBJ previous_font = state->font != nullptr ? SelectObject(context, state->font) : nullptr;
  SetBkMode(context, TRANSPARENT);
  int row_height = ListView_RowHeight(*state);
  int right = ListView_RowRight(window, *state);
  int count = static_cast<int>(state->items.size());
  for (int index = state->top; index < count; ++index) {
    int top = (index - state->top) * row_height;
    if (top >= client.bottom) break;
    ListView_PaintRow(window, *state, context, index, RECT{0, top, right, top + row_height});
  }
  if (previous_font != nullptr) SelectObject(context, previous_font);
  ListView_PaintScrollBar(window, *state, context);
}

void ListView_OnPaint(HWND window, const ListViewState* state) {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  if (context == nullptr) return;
  ListView_Paint(window, state, context);
  EndPaint(window, &paint);
}

// ---- Notifications ----------------------------------------------------------------------------

NMHDR ListView_Header(HWND window, UINT code) {
  // The parent tells its controls apart by the id taken from GWL_ID and by the window handle.
  return NMHDR{window, static_cast<UINT_PTR>(GetWindowLongW(window, GWL_ID)), code};
}

// SendMessageW returns after the parent has handled the message, so callers can pass a
// notification on their own stack. They pass the address of hdr, the first member, from which the
// parent reaches the full structure.
void ListView_Notify(HWND window, NMHDR* header) {
  SendMessageW(GetParent(window), WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

// Called after the change: uNewState holds the item's complete state rather than just the bits
// that differ, and uOldState the one before.
void ListView_NotifyItemChanged(HWND window, const ListViewItem& item, int index, UINT old_state) {
  NMLISTVIEW change{};
  change.hdr = ListView_Header(window, LVN_ITEMCHANGED);
  change.iItem = index;
  change.uNewState = item.state;
  change.uOldState = old_state;
  change.uChanged = LVIF_STATE;
  change.lParam = item.data;
  ListView_Notify(window, &change.hdr);
}

// ---- Items and their states -------------------------------------------------------------------

// Sets the state bits of one item, notifying the parent when they change.
void ListView_ChangeState(HWND window, ListViewState* state, int index, UINT bits, UINT mask) {
  ListViewItem& item = *state->items[static_cast<size_t>(index)];
  UINT old_state = item.state;
  // Bits outside mask keep their value. With LVIS_FOCUSED (1) and LVIS_SELECTED (2) both set, bits
  // 0 and mask 2 leave 1. The early return below means that setting a state twice notifies once.
  item.state = (item.state & ~mask) | (bits & mask & StateBits);
  if (item.state == old_state) return;
  ListView_Redraw(window);
  ListView_NotifyItemChanged(window, item, index, old_state);
}

// One item gets state bits; the focus is one item's alone, and so is the selection with
// LVS_SINGLESEL or when exclusive (the user's choice).
void ListView_SetState(HWND window, ListViewState* state, int index, UINT bits, UINT mask,
                       bool exclusive) {
  // Collects the bits the other items must lose. Clearing a bit, or setting one outside mask,
  // takes nothing from them, and the loop below is then skipped.
  UINT taken = 0;
  if ((mask & bits & LVIS_FOCUSED) != 0) taken |= LVIS_FOCUSED;
  if ((mask & bits & LVIS_SELECTED) != 0 &&
      (exclusive || (ListView_Style(window) & LVS_SINGLESEL) != 0)) {
    taken |= LVIS_SELECTED;
  }
  for (int other = 0; taken != 0 && other < static_cast<int>(state->items.size()); ++other) {
    // The others lose their bits before the chosen item gains them, so the parent hears of the old
    // selection going first. The item itself is passed over, or reselecting it would report a loss
    // and a gain.
    if (other != index) ListView_ChangeState(window, state, other, 0, taken);
  }
  ListView_ChangeState(window, state, index, bits, mask);
}

LRESULT ListView_SetItemState(HWND window, ListViewState* state, WPARAM index,
                              const LVITEMW* item) {
  if (state == nullptr || item == nullptr) return FALSE;
  // The index arrives unsigned; the signed conversion turns a program's -1 back into NoItem.
  int at = static_cast<int>(static_cast<intptr_t>(index));
  if (at == NoItem) {
    for (int each = 0; each < static_cast<int>(state->items.size()); ++each) {
      ListView_ChangeState(window, state, each, item->state, item->stateMask);
    }
    return TRUE;
  }
  if (!ListView_IsItem(state, at)) return FALSE;
  ListView_SetState(window, state, at, item->state, item->stateMask, false);
  return TRUE;
}

LRESULT ListView_GetItemState(const ListViewState* state, WPARAM index, LPARAM mask) {
  int at = static_cast<int>(static_cast<intptr_t>(index));
  if (!ListView_IsItem(state, at)) return 0;
  return static_cast<LRESULT>(state->items[static_cast<size_t>(at)]->state &
                              static_cast<UINT>(mask));
}

LRESULT ListView_InsertItem(HWND window, ListViewState* state, const LVITEMW* record) {
  // Only whole items can be inserted, so a record for a sub-item is refused with -1, as is a null
  // one.
  if (state == nullptr || record == nullptr || record->iSubItem != 0) return NoItem;
  ListViewItem item;
  if ((record->mask & LVIF_TEXT) != 0 && record->pszText != nullptr) item.text = record->pszText;
  item.sort_key = corv::fold_case(item.text);
  if ((record->mask & LVIF_IMAGE) != 0) item.image = record->iImage;
  if ((record->mask & LVIF_PARAM) != 0) item.data = record->lParam;
  UINT wanted = (record->mask & LVIF_STATE) != 0 ? record->state & record->stateMask : 0;
  int count = static_cast<int>(state->items.size());
  // An index past the end appends: 1000 in a list of 3 becomes 3. With LVS_SORTASCENDING the
  // position found below replaces it.
  int at = std::clamp(record->iItem, 0, count);
  if ((ListView_Style(window) & LVS_SORTASCENDING) != 0) {
    auto after =
        std::upper_bound(state->items.begin(), state->items.end(), item.sort_key,
                         [](const std::u16string& key, const std::unique_ptr<ListViewItem>& other) {
                           return key < other->sort_key;
                         });
    at = static_cast<int>(after - state->items.begin());
  }
  state->items.insert(state->items.begin() + at, std::make_unique<ListViewItem>(std::move(item)));
  // The mark follows its item: with the mark at 3, an insert at 2 moves it to 4. NoItem is below
  // any position and stays.
  if (state->selection_mark >= at) ++state->selection_mark;
  // Applied once the item is in the list, because ListView_SetState works by index and the
  // notification reports the final position. It also takes the focus, or a single selection, from
  // the previous holder.
  if (wanted != 0) ListView_SetState(window, state, at, wanted, wanted, false);
  ListView_Redraw(window);
  return at;
}

// Resets both indexes along with the items, since they would point at rows that are gone. Columns,
// image lists and font stay, and no item change is reported.
LRESULT ListView_DeleteAllItems(HWND window, ListViewState* state) {
  if (state == nullptr) return FALSE;
  state->items.clear();
  state->top = 0;
  state->selection_mark = NoItem;
  ListView_Redraw(window);
  return TRUE;
}

// The search begins after start, so -1 includes the first item. LVNI_FOCUSED and LVNI_SELECTED
// have the same values as the matching LVIS_ bits and can be compared with the state directly. An
// item must have all the wanted bits; with none wanted, the next item matches.
LRESULT ListView_GetNextItem(const ListViewState* state, WPARAM start, LPARAM flags) {
  if (state == nullptr) return NoItem;
  UINT wanted = static_cast<UINT>(flags) & StateBits;
  int from = static_cast<int>(static_cast<intptr_t>(start)) + 1;
  for (int index = std::max(from, 0); index < static_cast<int>(state->items.size()); ++index) {
    if ((state->items[static_cast<size_t>(index)]->state & wanted) == wanted) return index;
  }
  return NoItem;
}

// Copies a text into a program's buffer, cut to fit with its terminator; its length.
int ListView_CopyText(const std::u16string& text, LPWSTR buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  // One place is kept for the terminator: "Hello" into a buffer of 4 becomes "Hel", and the result
  // is 3.
  int length = std::min(static_cast<int>(text.size()), capacity - 1);
  std::copy_n(text.begin(), length, buffer);
  buffer[length] = 0;
  return length;
}

LRESULT ListView_GetItem(const ListViewState* state, LVITEMW* record) {
  if (record == nullptr || !ListView_IsItem(state, record->iItem)) return FALSE;
  const ListViewItem& item = *state->items[static_cast<size_t>(record->iItem)];
  // The one column is the item's own text; other sub-items have none.
  if ((record->mask & LVIF_TEXT) != 0) {
    ListView_CopyText(record->iSubItem == 0 ? item.text : u"", record->pszText, record->cchTextMax);
  }
  if ((record->mask & LVIF_IMAGE) != 0) record->iImage = item.image;
  if ((record->mask & LVIF_PARAM) != 0) record->lParam = item.data;
  // Only the bits named in stateMask are reported; the rest come back as 0.
  if ((record->mask & LVIF_STATE) != 0) record->state = item.state & record->stateMask;
  return TRUE;
}

// The item comes from index, not from the record's iItem; the record supplies the sub-item and the
// buffer. The result is the number of characters copied, without the terminator.
LRESULT ListView_GetItemText(const ListViewState* state, WPARAM index, LVITEMW* record) {
  int at = static_cast<int>(static_cast<intptr_t>(index));
  if (record == nullptr || !ListView_IsItem(state, at)) return 0;
  const ListViewItem& item = *state->items[static_cast<size_t>(at)];
  return ListView_CopyText(record->iSubItem == 0 ? item.text : u"", record->pszText,
                           record->cchTextMax);
}

// Scrolls by the least that shows the whole row. With 10 visible and top 0, item 12 sets top to 3
// and becomes the last row; an item above the view becomes the first.
LRESULT ListView_EnsureVisible(HWND window, ListViewState* state, WPARAM index) {
  int at = static_cast<int>(static_cast<intptr_t>(index));
  if (!ListView_IsItem(state, at)) return FALSE;
  int visible = ListView_VisibleRows(window, *state);
  if (at < state->top) {
    ListView_ScrollTo(window, state, at);
  } else if (at >= state->top + visible) {
    ListView_ScrollTo(window, state, at - visible + 1);
  }
  return TRUE;
}

LRESULT ListView_InsertColumn(HWND window, ListViewState* state, WPARAM where,
                              const LVCOLUMNW* record) {
  if (state == nullptr || record == nullptr) return NoItem;
  ListViewColumn column;
  if ((record->mask & LVCF_TEXT) != 0 && record->pszText != nullptr) column.title = record->pszText;
  if ((record->mask & LVCF_WIDTH) != 0) column.width = std::max(0, record->cx);
  // A column put in at 0 becomes the front one and from then on sets the row width.
  int at = std::clamp(static_cast<int>(where), 0, static_cast<int>(state->columns.size()));
  state->columns.insert(state->columns.begin() + at, std::move(column));
  ListView_Redraw(window);
  return at;
}

LRESULT ListView_SetExtendedStyle(HWND window, ListViewState* state, WPARAM mask, LPARAM styles) {
  if (state == nullptr) return 0;
  DWORD previous = state->extended_style;
  // A mask of 0 means that the whole style is replaced. Otherwise only masked bits change: from
  // 0x21, mask 0x20 with styles 0 leaves 0x01.
  DWORD changed = mask != 0 ? static_cast<DWORD>(mask) : ~DWORD{0};
  state->extended_style = (previous & ~changed) | (static_cast<DWORD>(styles) & changed);
  ListView_Redraw(window);
  return static_cast<LRESULT>(previous);
}

LRESULT ListView_SetImageList(HWND window, ListViewState* state, WPARAM kind, HIMAGELIST list) {
  if (state == nullptr || kind >= ImageListKinds) return 0;
  // The replaced list is handed back, not destroyed, so from here on it is the caller's to
  // release.
  HIMAGELIST previous = state->image_lists[kind];
  state->image_lists[kind] = list;
  ListView_Redraw(window);
  return reinterpret_cast<LRESULT>(previous);
}

// Changes the mark alone: no item is selected, notified or redrawn.
LRESULT ListView_SetSelectionMark(ListViewState* state, LPARAM mark) {
  if (state == nullptr) return NoItem;
  int previous = state->selection_mark;
  state->selection_mark = static_cast<int>(mark);
  return previous;
}

// ---- The user ---------------------------------------------------------------------------------

// The user's choice of an item: it alone is selected and focused, it becomes the
// selection mark and it is scrolled into view.
void ListView_Choose(HWND window, ListViewState* state, int index) {
  // Set before the states change, because the notifications are sent at once and a parent may ask
  // for the mark while handling one.
  state->selection_mark = index;
  ListView_SetState(window, state, index, StateBits, StateBits, true);
  ListView_EnsureVisible(window, state, static_cast<WPARAM>(index));
}

void ListView_Step(HWND window, ListViewState* state, int direction) {
  int count = static_cast<int>(state->items.size());
  if (count == 0) return;
  // Steps from the focused item, or else from the first selected one, or else starts at row 0. The
  // ends do not wrap: down on the last of 5 items chooses index 4 again, which still scrolls it
  // back into view.
  int current =
      static_cast<int>(ListView_GetNextItem(state, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (current == NoItem) {
    current = static_cast<int>(ListView_GetNextItem(state, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  int next = current == NoItem ? 0 : std::clamp(current + direction, 0, count - 1);
  ListView_Choose(window, state, next);
}

void ListView_KeyDown(HWND window, ListViewState* state, WPARAM key) {
  if (state == nullptr) return;
  switch (key) {
    case VK_UP:
      ListView_Step(window, state, -1);
      break;
    case VK_DOWN:
      ListView_Step(window, state, 1);
      break;
    case VK_RETURN: {
      NMHDR header = ListView_Header(window, NM_RETURN);
      ListView_Notify(window, &header);
      break;
    }
    default:
      break;
  }
}

// In a dialog, Return would otherwise press the default button; claiming it lets ListView_KeyDown
// send NM_RETURN. Tab is not claimed and keeps moving between controls.
LRESULT ListView_DialogCode(WPARAM key) {
  if (key == VK_RETURN) return DLGC_WANTALLKEYS;
  return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// A tap on the bar pages above or below its thumb; one on an item chooses it.
void ListView_Tap(HWND window, ListViewState* state, LPARAM lparam) {
  if (state == nullptr) return;
  // Comes first so that the view already has the focus when the item is chosen and the selection
  // is painted in its active colour.
  SetFocus(window);
  int x = GET_X_LPARAM(lparam);
  int y = GET_Y_LPARAM(lparam);
  int visible = ListView_VisibleRows(window, *state);
  if (ListView_HasScrollBar(window, *state) && x >= ListView_ScrollBar(window, *state).left) {
    // Taken once before scrolling, so one tap moves by a single page. A tap on the thumb itself
    // does nothing, and no tap on the bar reaches the rows.
    RECT thumb = ListView_Thumb(window, *state);
    if (y < thumb.top) ListView_ScrollTo(window, state, state->top - visible);
    if (y >= thumb.bottom) ListView_ScrollTo(window, state, state->top + visible);
    return;
  }
  int index = state->top + y / ListView_RowHeight(*state);
  // The test for a negative y is needed because division rounds towards zero: -5 / 20 is 0 and
  // would hit the first shown row. Space below the last item fails the range test.
  if (y < 0 || !ListView_IsItem(state, index)) return;
  ListView_Choose(window, state, index);
  // Sent after the choice, so a parent handling NM_CLICK finds the item already selected.
  NMITEMACTIVATE click{};
  click.hdr = ListView_Header(window, NM_CLICK);
  click.iItem = index;
  click.ptAction = POINT{x, y};
  ListView_Notify(window, &click.hdr);
}

// Whether and in which colour the selection shows depends on the focus, so both gaining and losing
// it need a repaint.
void ListView_SetFocus(HWND window, ListViewState* state, bool focused) {
  if (state == nullptr) return;
  state->focused = focused;
  ListView_Redraw(window);
}

void ListView_Destroy(HWND window, ListViewState* state) {
  if (state == nullptr) return;
  // Without LVS_SHAREIMAGELISTS the view owns the lists it holds at the end and destroys them;
  // with it they belong to the program and are left alone.
  if ((ListView_Style(window) & LVS_SHAREIMAGELISTS) == 0) {
    for (HIMAGELIST& list : state->image_lists) {
      if (list != nullptr) ImageList_Destroy(list);
      list = nullptr;
    }
  }
  delete state;
  // Clears the slot so that a later message finds null instead of the freed state.
  SetWindowLongW(window, 0, 0);
}

LRESULT ListViewWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ListViewState* state = ListView_GetState(window);
  switch (message) {
    case WM_CREATE:
      SetWindowLongW(window, 0, reinterpret_cast<LONG_PTR>(new ListViewState));
      return 0;
    case WM_NCDESTROY:
      ListView_Destroy(window, state);
      return 0;
    case WM_PAINT:
      ListView_OnPaint(window, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting fills the whole view
    case WM_SIZE:
      // Scrolls to the current top to have it clamped again: with 50 items and top 40, growing
      // from 10 to 20 visible rows lowers it to 30.
      if (state != nullptr) ListView_ScrollTo(window, state, state->top);
      return 0;
    case WM_SETFONT:
      if (state != nullptr) state->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam) != 0) ListView_Redraw(window);
      return 0;
    case WM_GETFONT:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      ListView_SetFocus(window, state, message == WM_SETFOCUS);
      return 0;
    case WM_GETDLGCODE:
      return ListView_DialogCode(wparam);
    case WM_KEYDOWN:
      ListView_KeyDown(window, state, wparam);
      return 0;
    case WM_LBUTTONDOWN:
      ListView_Tap(window, state, lparam);
      return 0;
    case LVM_GETIMAGELIST:
      return state != nullptr && wparam < ImageListKinds
                 ? reinterpret_cast<LRESULT>(state->image_lists[wparam])
                 : 0;
    case LVM_SETIMAGELIST:
      return ListView_SetImageList(window, state, wparam, reinterpret_cast<HIMAGELIST>(lparam));
    case LVM_GETITEMCOUNT:
      return state != nullptr ? static_cast<LRESULT>(state->items.size()) : 0;
    case LVM_GETITEMW:
      return ListView_GetItem(state, reinterpret_cast<LVITEMW*>(lparam));
    case LVM_INSERTITEMW:
      return ListView_InsertItem(window, state, reinterpret_cast<const LVITEMW*>(lparam));
    case LVM_DELETEALLITEMS:
      return ListView_DeleteAllItems(window, state);
    case LVM_GETNEXTITEM:
      return ListView_GetNextItem(state, wparam, lparam);
    case LVM_ENSUREVISIBLE:
      return ListView_EnsureVisible(window, state, wparam);
    case LVM_SETITEMSTATE:
      return ListView_SetItemState(window, state, wparam, reinterpret_cast<const LVITEMW*>(lparam));
    case LVM_GETITEMSTATE:
      return ListView_GetItemState(state, wparam, lparam);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      return ListView_SetExtendedStyle(window, state, wparam, lparam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return state != nullptr ? static_cast<LRESULT>(state->extended_style) : 0;
    case LVM_GETSELECTIONMARK:
      return state != nullptr ? state->selection_mark : NoItem;
    case LVM_SETSELECTIONMARK:
      return ListView_SetSelectionMark(state, lparam);
    case LVM_INSERTCOLUMNW:
      return ListView_InsertColumn(window, state, wparam,
                                   reinterpret_cast<const LVCOLUMNW*>(lparam));
    case LVM_GETITEMTEXTW:
      return ListView_GetItemText(state, wparam, reinterpret_cast<LVITEMW*>(lparam));
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

namespace corv::controls {

void register_list_view_class() {
  // Makes a repeated call harmless: a class that is already there is kept.
  if (window::find_class(WC_LISTVIEW) != nullptr) return;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = ListViewWindowProc;
  // Reserves the room in each window for the state pointer at offset 0.
  window_class.cbWndExtra = sizeof(LONG_PTR);
  window_class.lpszClassName = WC_LISTVIEW;
  RegisterClassW(&window_class);
}

}  // namespace corv::controls
