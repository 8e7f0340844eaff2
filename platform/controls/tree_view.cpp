// The tree view: items in a tree, the expanded branches shown as indented rows with
// plus/minus buttons and dotted lines, one selected item (the caret) moved by the keys
// and the stylus, and the parent told of each change of the selection or the expansion.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/unicode.h"
#include "controls/control_paint.h"
#include "controls/controls.h"
#include "corv/controls.h"
#include "corv/datetime.h"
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
constexpr COLORREF LineColour = RGB(128, 128, 128);
constexpr COLORREF ButtonFrameColour = RGB(128, 128, 128);
constexpr COLORREF ButtonSignColour = RGB(0, 0, 0);
constexpr int IndentAt96Dpi = 19;
constexpr int ButtonSideAt96Dpi = 9;
constexpr int ImageGapAt96Dpi = 3;
constexpr int LabelPaddingAt96Dpi = 2;
constexpr int RowPaddingAt96Dpi = 3;
constexpr DWORD DoubleTapMilliseconds = 500;
// The notification records describe items with these fields.
constexpr UINT NotifiedFields =
    TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
// The caret alone decides which item is selected, so the program cannot set this bit.
constexpr UINT CaretOwnedState = TVIS_SELECTED;
// The text a program passes when it would answer for it later; we keep no such text.
const LPWSTR CallbackText = reinterpret_cast<LPWSTR>(static_cast<intptr_t>(-1));

struct TreeItem {
  HTREEITEM handle = nullptr;       // the program's name for it, never reused
  std::u16string text;              // its label, one line
  int image = 0;                    // in the normal image list, drawn while not selected
  int selected_image = 0;           // drawn while selected
  UINT state = 0;                   // TVIS_*
  LPARAM data = 0;                  // the program's value
  bool claims_children = false;     // TVIF_CHILDREN said it has some, inserted or not
  TreeItem* parent = nullptr;       // the root's sentinel for a top-level item
  TreeItem* first_child = nullptr;  // its children follow by next
  TreeItem* next = nullptr;         // the next sibling
  TreeItem* previous = nullptr;     // the previous sibling
};

struct TreeViewState {
  TreeItem root;  // the sentinel whose children are the top-level items; no handle
  // Every item by its handle, so a handle of a deleted item is refused, not followed.
  std::unordered_map<uintptr_t, std::unique_ptr<TreeItem>> items;
  uintptr_t last_handle = 0;        // handles count up from 1 and are never reused
  TreeItem* caret = nullptr;        // the selected item, or none
  TreeItem* top = nullptr;          // the first row shown; null: the first row
  HIMAGELIST images = nullptr;      // TVSIL_NORMAL; the program's, never destroyed here
  HFONT font = nullptr;             // WM_SETFONT's; null draws with the system font
  bool focused = false;             // it has the keyboard focus
  TreeItem* last_tapped = nullptr;  // the item the last tap selected, for a double tap
  DWORD last_tap_time = 0;          // GetTickCount of that tap
};

TreeViewState* TreeView_GetState(HWND window) {
  return reinterpret_cast<TreeViewState*>(GetWindowLongW(window, 0));
}

DWORD TreeView_Style(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

void TreeView_Redraw(HWND window) { InvalidateRect(window, nullptr, FALSE); }

TreeItem* TreeView_Find(TreeViewState* state, HTREEITEM handle) {
  if (state == nullptr || handle == nullptr) return nullptr;
  auto found = state->items.find(reinterpret_cast<uintptr_t>(handle));
  return found != state->items.end() ? found->second.get() : nullptr;
}

HTREEITEM TreeView_Handle(const TreeItem* item) { return item != nullptr ? item->handle : nullptr; }

// ---- The shape of the tree --------------------------------------------------------------------

bool TreeView_HasChildren(const TreeItem& item) {
  return item.first_child != nullptr || item.claims_children;
}

bool TreeView_IsExpanded(const TreeItem& item) {
  return (item.state & TVIS_EXPANDED) != 0 && item.first_child != nullptr;
}

bool TreeView_IsTopLevel(const TreeViewState& state, const TreeItem& item) {
  return item.parent == &state.root;
}

TreeItem* TreeView_LastChild(const TreeItem& item) {
  TreeItem* child = item.first_child;
  while (child != nullptr && child->next != nullptr) child = child->next;
  return child;
}

// Whether item is ancestor itself or lies in its branch.
bool TreeView_IsWithin(const TreeItem* item, const TreeItem* ancestor) {
  for (; item != nullptr; item = item->parent) {
    if (item == ancestor) return true;
  }
  return false;
}

// Not hidden by a collapsed item above it.
bool TreeView_IsShown(const TreeViewState& state, const TreeItem& item) {
  for (const TreeItem* above = item.parent; above != &state.root; above = above->parent) {
    if (!TreeView_IsExpanded(*above)) return false;
  }
  return true;
}

// The item itself when shown, else the collapsed item that hides it.
TreeItem* TreeView_ShownAncestor(const TreeViewState& state, TreeItem* item) {
  TreeItem* shown = item;
  for (TreeItem* above = item->parent; above != &state.root; above = above->parent) {
    if (!TreeView_IsExpanded(*above)) shown = above;
  }
  return shown;
}

// The row after the item's whole branch, or null.
TreeItem* TreeView_AfterBranch(const TreeItem* item) {
  for (; item != nullptr && item->parent != nullptr; item = item->parent) {
    if (item->next != nullptr) return item->next;
  }
  return nullptr;
}

TreeItem* TreeView_NextShown(TreeItem* item) {
  if (TreeView_IsExpanded(*item)) return item->first_child;
  return TreeView_AfterBranch(item);
}

TreeItem* TreeView_PreviousShown(const TreeViewState& state, TreeItem* item) {
  if (item->previous == nullptr) return TreeView_IsTopLevel(state, *item) ? nullptr : item->parent;
  TreeItem* last = item->previous;
  while (TreeView_IsExpanded(*last)) last = TreeView_LastChild(*last);
  return last;
}

// The shown items in the order of their rows.
std::vector<TreeItem*> TreeView_Rows(const TreeViewState& state) {
  std::vector<TreeItem*> rows;
  for (TreeItem* item = state.root.first_child; item != nullptr; item = TreeView_NextShown(item)) {
    rows.push_back(item);
  }
  return rows;
}

int TreeView_RowOf(const std::vector<TreeItem*>& rows, const TreeItem* item) {
  auto found = std::find(rows.begin(), rows.end(), item);
  return found != rows.end() ? static_cast<int>(found - rows.begin()) : -1;
}

int TreeView_Depth(const TreeViewState& state, const TreeItem& item) {
  int depth = 0;
  for (const TreeItem* above = item.parent; above != &state.root; above = above->parent) ++depth;
  return depth;
}

// ---- Geometry ---------------------------------------------------------------------------------

SIZE TreeView_ImageSize(const TreeViewState& state) {
  int width = 0;
  int height = 0;
  if (!ImageList_GetIconSize(state.images, &width, &height)) return SIZE{0, 0};
  return SIZE{width, height};
}

int TreeView_RowHeight(const TreeViewState& state) {
  HDC context = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = state.font != nullptr ? SelectObject(context, state.font) : nullptr;
  TEXTMETRICW metrics{};
  GetTextMetricsW(context, &metrics);
  if (previous != nullptr) SelectObject(context, previous);
  DeleteDC(context);
  return std::max<int>(metrics.tmHeight + scaled(RowPaddingAt96Dpi), TreeView_ImageSize(state).cy);
}

// One step of indentation: wide enough for a button, and for an image beside it.
int TreeView_Indent(const TreeViewState& state) {
  return std::max(scaled(IndentAt96Dpi), static_cast<int>(TreeView_ImageSize(state).cx));
}

int TreeView_VisibleRows(HWND window, const TreeViewState& state) {
  RECT client{};
  GetClientRect(window, &client);
  return std::max(1, static_cast<int>(client.bottom) / TreeView_RowHeight(state));
}

// How many steps in an item's image stands: its depth, one more when the top level has
// buttons or lines of its own.
int TreeView_Level(HWND window, const TreeViewState& state, const TreeItem& item) {
  DWORD style = TreeView_Style(window);
  bool decorated_root =
      (style & TVS_LINESATROOT) != 0 && (style & (TVS_HASLINES | TVS_HASBUTTONS)) != 0;
  return TreeView_Depth(state, item) + (decorated_root ? 1 : 0);
}

bool TreeView_ShowsButton(HWND window, const TreeViewState& state, const TreeItem& item) {
  return (TreeView_Style(window) & TVS_HASBUTTONS) != 0 && TreeView_HasChildren(item) &&
         TreeView_Level(window, state, item) > 0;
}

bool TreeView_HasScrollBar(HWND window, const TreeViewState& state, int row_count) {
  return row_count > TreeView_VisibleRows(window, state);
}

RECT TreeView_ScrollBar(HWND window, const TreeViewState& state, int row_count) {
  RECT client{};
  GetClientRect(window, &client);
  return row_scroll_bar(client, TreeView_HasScrollBar(window, state, row_count));
}

int TreeView_TopRow(const TreeViewState& state, const std::vector<TreeItem*>& rows) {
  return std::max(0, TreeView_RowOf(rows, state.top));
}

RECT TreeView_Thumb(HWND window, const TreeViewState& state, const std::vector<TreeItem*>& rows) {
  int count = static_cast<int>(rows.size());
  return row_scroll_thumb(TreeView_ScrollBar(window, state, count), count,
                          TreeView_VisibleRows(window, state), TreeView_TopRow(state, rows));
}

// Where the parts of an item's row stand, in client pixels.
struct ItemLayout {
  RECT row;         // the whole row, up to the scroll bar
  int button_left;  // the step left of the image, where the button and lines stand
  int image_left;   // where the image, or the text when there are no images, begins
  RECT label;       // the text with its padding: what a selection highlights
};

ItemLayout TreeView_Layout(HWND window, const TreeViewState& state, const TreeItem& item,
                           int row_on_screen, int right) {
  int height = TreeView_RowHeight(state);
  int indent = TreeView_Indent(state);
  ItemLayout layout{};
  layout.row = RECT{0, row_on_screen * height, right, (row_on_screen + 1) * height};
  layout.image_left = TreeView_Level(window, state, item) * indent;
  layout.button_left = layout.image_left - indent;
  SIZE image = TreeView_ImageSize(state);
  int text_left =
      image.cx > 0 ? layout.image_left + image.cx + scaled(ImageGapAt96Dpi) : layout.image_left;
  SIZE text = corv::controls::text_size(state.font, item.text, item.text.size());
  int padding = scaled(LabelPaddingAt96Dpi);
  layout.label = RECT{text_left, layout.row.top,
                      std::min<LONG>(right, text_left + text.cx + 2 * padding), layout.row.bottom};
  return layout;
}

// The client area's right edge less the scroll bar.
int TreeView_RowRight(HWND window, const TreeViewState& state, int row_count) {
  return TreeView_ScrollBar(window, state, row_count).left;
}

// Keeps the top row where the rows still fill the view.
void TreeView_ScrollTo(HWND window, TreeViewState* state, const std::vector<TreeItem*>& rows,
                       int top_row) {
  int count = static_cast<int>(rows.size());
  int max_top = std::max(0, count - TreeView_VisibleRows(window, *state));
  top_row = std::clamp(top_row, 0, max_top);
  TreeItem* top = count > 0 ? rows[static_cast<size_t>(top_row)] : nullptr;
  if (top == state->top) return;
  state->top = top;
  TreeView_Redraw(window);
}

void TreeView_KeepRowsFilled(HWND window, TreeViewState* state) {
  std::vector<TreeItem*> rows = TreeView_Rows(*state);
  TreeView_ScrollTo(window, state, rows, TreeView_RowOf(rows, state->top));
}

// Scrolls the shown item into view; true when it scrolled.
bool TreeView_ScrollIntoView(HWND window, TreeViewState* state, const TreeItem* item) {
  std::vector<TreeItem*> rows = TreeView_Rows(*state);
  int row = TreeView_RowOf(rows, item);
  if (row < 0) return false;
  int top = TreeView_TopRow(*state, rows);
  int visible = TreeView_VisibleRows(window, *state);
  TreeItem* before = state->top;
  if (row < top) TreeView_ScrollTo(window, state, rows, row);
  if (row >= top + visible) TreeView_ScrollTo(window, state, rows, row - visible + 1);
  return state->top != before;
}

// ---- Painting ---------------------------------------------------------------------------------

// Dotted lines set every other pixel, in step across rows so that joined lines read as one.
void TreeView_DotsAcross(HDC context, int left, int right, int y) {
  for (int x = left; x < right; ++x) {
    if (((x + y) & 1) == 0) SetPixel(context, x, y, LineColour);
  }
}

void TreeView_DotsDown(HDC context, int x, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    if (((x + y) & 1) == 0) SetPixel(context, x, y, LineColour);
  }
}

// The lines of one row: the item's own joint to its parent and siblings, and the
// vertical lines of its ancestors that go on below it.
void TreeView_PaintLines(const TreeViewState& state, HDC context, const TreeItem& item,
                         const ItemLayout& layout) {
  int indent = TreeView_Indent(state);
  int middle_y = (layout.row.top + layout.row.bottom) / 2;
  if (layout.button_left >= 0) {
    int middle_x = layout.button_left + indent / 2;
    bool joined_above = item.previous != nullptr || !TreeView_IsTopLevel(state, item);
    TreeView_DotsDown(context, middle_x, joined_above ? layout.row.top : middle_y,
                      item.next != nullptr ? layout.row.bottom : middle_y + 1);
    TreeView_DotsAcross(context, middle_x, layout.image_left, middle_y);
  }
  int step_left = layout.button_left;
  for (const TreeItem* above = item.parent; above != &state.root; above = above->parent) {
    step_left -= indent;
    if (step_left >= 0 && above->next != nullptr) {
      TreeView_DotsDown(context, step_left + indent / 2, layout.row.top, layout.row.bottom);
    }
  }
}

// A square with a minus, and a plus while the item is collapsed.
void TreeView_PaintButton(const TreeViewState& state, HDC context, const TreeItem& item,
                          const ItemLayout& layout) {
  int indent = TreeView_Indent(state);
  int side = scaled(ButtonSideAt96Dpi) | 1;  // odd, so the sign has a middle pixel
  int middle_x = layout.button_left + indent / 2;
  int middle_y = (layout.row.top + layout.row.bottom) / 2;
  RECT button{middle_x - side / 2, middle_y - side / 2, middle_x + side / 2 + 1,
              middle_y + side / 2 + 1};
  fill_colour(context, button, BackgroundColour);
  fill_frame(context, button, ButtonFrameColour, 1);
  int arm = side / 2 - 2;
  fill_colour(context, RECT{middle_x - arm, middle_y, middle_x + arm + 1, middle_y + 1},
              ButtonSignColour);
  if (!TreeView_IsExpanded(item)) {
    fill_colour(context, RECT{middle_x, middle_y - arm, middle_x + 1, middle_y + arm + 1},
                ButtonSignColour);
  }
}

void TreeView_PaintItem(HWND window, const TreeViewState& state, HDC context, const TreeItem& item,
                        const ItemLayout& layout) {
  DWORD style = TreeView_Style(window);
  if ((style & TVS_HASLINES) != 0) TreeView_PaintLines(state, context, item, layout);
  if (TreeView_ShowsButton(window, state, item)) {
    TreeView_PaintButton(state, context, item, layout);
  }
  bool selected = (item.state & TVIS_SELECTED) != 0;
  SIZE image = TreeView_ImageSize(state);
  int index = selected ? item.selected_image : item.image;
  if (image.cx > 0 && index >= 0 && index < ImageList_GetImageCount(state.images)) {
    ImageList_Draw(state.images, index, context, layout.image_left,
                   layout.row.top + (layout.row.bottom - layout.row.top - image.cy) / 2,
                   ILD_TRANSPARENT);
  }
  bool highlighted = selected && (state.focused || (style & TVS_SHOWSELALWAYS) != 0);
  if (highlighted) {
    fill_colour(context, layout.label, state.focused ? HighlightColour : InactiveHighlightColour);
  }
  RECT text = layout.label;
  text.left += scaled(LabelPaddingAt96Dpi);
  SetTextColor(context, highlighted && state.focused ? HighlightTextColour : ControlTextColour);
  DrawTextW(context, item.text.c_str(), static_cast<int>(item.text.size()), &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TreeView_PaintScrollBar(HWND window, const TreeViewState& state, HDC context,
                             const std::vector<TreeItem*>& rows) {
  int count = static_cast<int>(rows.size());
  if (!TreeView_HasScrollBar(window, state, count)) return;
  paint_row_scroll_bar(context, TreeView_ScrollBar(window, state, count),
                       TreeView_Thumb(window, state, rows));
}

void TreeView_Paint(HWND window, const TreeViewState* state, HDC context) {
  RECT client{};
  GetClientRect(window, &client);
  fill_colour(context, client, BackgroundColour);
  if (state == nullptr) return;
  HGDIOBJ previous_font = state->font != nullptr ? SelectObject(context, state->font) : nullptr;
  SetBkMode(context, TRANSPARENT);
  std::vector<TreeItem*> rows = TreeView_Rows(*state);
  int count = static_cast<int>(rows.size());
  int right = TreeView_RowRight(window, *state, count);
  int visible = TreeView_VisibleRows(window, *state) + 1;  // and the part of one more
  int top = TreeView_TopRow(*state, rows);
  for (int row = top; row < count && row < top + visible; ++row) {
    const TreeItem& item = *rows[static_cast<size_t>(row)];
    TreeView_PaintItem(window, *state, context, item,
                       TreeView_Layout(window, *state, item, row - top, right));
  }
  if (previous_font != nullptr) SelectObject(context, previous_font);
  TreeView_PaintScrollBar(window, *state, context, rows);
}

void TreeView_OnPaint(HWND window, const TreeViewState* state) {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  if (context == nullptr) return;
  TreeView_Paint(window, state, context);
  EndPaint(window, &paint);
}

// ---- Notifications ----------------------------------------------------------------------------

TVITEMW TreeView_Describe(const TreeItem* item) {
  TVITEMW record{};
  if (item == nullptr) return record;
  record.mask = NotifiedFields;
  record.hItem = item->handle;
  record.state = item->state;
  record.stateMask = ~0u;
  record.iImage = item->image;
  record.iSelectedImage = item->selected_image;
  record.cChildren = TreeView_HasChildren(*item) ? 1 : 0;
  record.lParam = item->data;
  return record;
}

// Sends an NMTREEVIEWW and answers the parent's result.
LRESULT TreeView_Notify(HWND window, UINT code, UINT action, const TreeItem* old_item,
                        const TreeItem* new_item) {
  NMTREEVIEWW record{};
  record.hdr = NMHDR{window, static_cast<UINT_PTR>(GetWindowLongW(window, GWL_ID)), code};
  record.action = action;
  record.itemOld = TreeView_Describe(old_item);
  record.itemNew = TreeView_Describe(new_item);
  return SendMessageW(GetParent(window), WM_NOTIFY, record.hdr.idFrom,
                      reinterpret_cast<LPARAM>(&record));
}

LRESULT TreeView_NotifyPlain(HWND window, UINT code) {
  NMHDR header{window, static_cast<UINT_PTR>(GetWindowLongW(window, GWL_ID)), code};
  return SendMessageW(GetParent(window), WM_NOTIFY, header.idFrom,
                      reinterpret_cast<LPARAM>(&header));
}

// ---- Expanding and selecting --------------------------------------------------------------------

bool TreeView_Select(HWND window, TreeViewState* state, TreeItem* item, UINT action);

// Expands or collapses an item as the parent allows; false for an item that cannot or a
// refusal. The parent may change the tree while it is told, so items are found again by
// their handles afterwards.
bool TreeView_Expand(HWND window, TreeViewState* state, TreeItem* item, UINT code) {
  code &= TVE_TOGGLE;
  bool expanded = (item->state & TVIS_EXPANDED) != 0;
  if (code == TVE_TOGGLE) code = expanded ? TVE_COLLAPSE : TVE_EXPAND;
  if (code == TVE_EXPAND && expanded && item->first_child != nullptr) return true;
  if (code == TVE_COLLAPSE && !expanded) return true;
  if (code == TVE_EXPAND && !TreeView_HasChildren(*item)) return false;
  if (code != TVE_EXPAND && code != TVE_COLLAPSE) return false;
  HTREEITEM handle = item->handle;
  if (TreeView_Notify(window, TVN_ITEMEXPANDINGW, code, nullptr, item) != 0) return false;
  item = TreeView_Find(state, handle);
  if (item == nullptr) return false;
  if (code == TVE_EXPAND) {
    item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    item->state &= ~TVIS_EXPANDED;
    if (state->top != item && TreeView_IsWithin(state->top, item)) state->top = item;
    // The caret may not stay hidden in a collapsed branch: the collapsed item takes it.
    if (state->caret != item && TreeView_IsWithin(state->caret, item)) {
      TreeView_Select(window, state, item, TVC_UNKNOWN);
      item = TreeView_Find(state, handle);
      if (item == nullptr) return false;
    }
  }
  TreeView_KeepRowsFilled(window, state);
  TreeView_Redraw(window);
  TreeView_Notify(window, TVN_ITEMEXPANDEDW, code, nullptr, item);
  return true;
}

// Expands every collapsed item above this one; true when one was expanded.
bool TreeView_Reveal(HWND window, TreeViewState* state, HTREEITEM handle) {
  bool expanded = false;
  for (;;) {
    TreeItem* item = TreeView_Find(state, handle);
    if (item == nullptr || TreeView_IsShown(*state, *item)) return expanded;
    TreeItem* hiding = item->parent;
    for (TreeItem* above = item->parent; above != &state->root; above = above->parent) {
      if (!TreeView_IsExpanded(*above)) hiding = above;
    }
    if (!TreeView_Expand(window, state, hiding, TVE_EXPAND)) return expanded;
    expanded = true;
  }
}

// Moves the caret to an item (null: none) as the parent allows; false on a refusal.
bool TreeView_Select(HWND window, TreeViewState* state, TreeItem* item, UINT action) {
  HTREEITEM new_handle = TreeView_Handle(item);
  if (item == state->caret) {
    if (item != nullptr && TreeView_Reveal(window, state, new_handle)) {
      item = TreeView_Find(state, new_handle);
    }
    if (item != nullptr) TreeView_ScrollIntoView(window, state, item);
    return true;
  }
  HTREEITEM old_handle = TreeView_Handle(state->caret);
  if (TreeView_Notify(window, TVN_SELCHANGINGW, action, state->caret, item) != 0) return false;
  item = TreeView_Find(state, new_handle);
  if (new_handle != nullptr && item == nullptr) return false;
  if (state->caret != nullptr) state->caret->state &= ~TVIS_SELECTED;
  state->caret = item;
  if (item != nullptr) {
    item->state |= TVIS_SELECTED;
    TreeView_Reveal(window, state, new_handle);
    item = TreeView_Find(state, new_handle);
    if (item != nullptr) TreeView_ScrollIntoView(window, state, item);
  }
  TreeView_Redraw(window);
  TreeView_Notify(window, TVN_SELCHANGEDW, action, TreeView_Find(state, old_handle), item);
  return true;
}

// ---- Items --------------------------------------------------------------------------------------

// The sibling a new item with this text follows among the parent's children, in the
// order of the texts without regard to case; equal texts keep the order of insertion.
TreeItem* TreeView_SortedPlace(const TreeItem& parent, const std::u16string& text) {
  std::u16string key = corv::fold_case(text);
  TreeItem* after = nullptr;
  for (TreeItem* child = parent.first_child; child != nullptr; child = child->next) {
    if (key < corv::fold_case(child->text)) break;
    after = child;
  }
  return after;
}

void TreeView_Link(TreeItem* parent, TreeItem* after, TreeItem* item) {
  item->parent = parent;
  item->previous = after;
  item->next = after != nullptr ? after->next : parent->first_child;
  if (item->next != nullptr) item->next->previous = item;
  if (after != nullptr) {
    after->next = item;
  } else {
    parent->first_child = item;
  }
}

void TreeView_Unlink(TreeItem* item) {
  if (item->previous != nullptr) {
    item->previous->next = item->next;
  } else {
    item->parent->first_child = item->next;
  }
  if (item->next != nullptr) item->next->previous = item->previous;
  item->parent = nullptr;
  item->next = nullptr;
  item->previous = nullptr;
}

void TreeView_ApplyFields(TreeItem* item, const TVITEMW& record) {
  if ((record.mask & TVIF_TEXT) != 0) {
    item->text = record.pszText != nullptr && record.pszText != CallbackText ? record.pszText : u"";
  }
  if ((record.mask & TVIF_IMAGE) != 0) item->image = record.iImage;
  if ((record.mask & TVIF_SELECTEDIMAGE) != 0) item->selected_image = record.iSelectedImage;
  if ((record.mask & TVIF_STATE) != 0) {
    UINT mask = record.stateMask & ~CaretOwnedState;
    item->state = (item->state & ~mask) | (record.state & mask);
  }
  if ((record.mask & TVIF_CHILDREN) != 0) item->claims_children = record.cChildren != 0;
  if ((record.mask & TVIF_PARAM) != 0) item->data = record.lParam;
}

LRESULT TreeView_InsertItem(HWND window, TreeViewState* state, const TVINSERTSTRUCTW* record) {
  if (state == nullptr || record == nullptr) return 0;
  TreeItem* parent = record->hParent == nullptr || record->hParent == TVI_ROOT
                         ? &state->root
                         : TreeView_Find(state, record->hParent);
  if (parent == nullptr) return 0;
  auto item = std::make_unique<TreeItem>();
  TreeView_ApplyFields(item.get(), record->item);
  TreeItem* after = nullptr;
  HTREEITEM where = record->hInsertAfter;
  if (where == TVI_FIRST) {
    after = nullptr;
  } else if (where == TVI_SORT) {
    after = TreeView_SortedPlace(*parent, item->text);
  } else if (where == TVI_LAST || where == nullptr) {
    after = TreeView_LastChild(*parent);
  } else {
    after = TreeView_Find(state, where);
    if (after == nullptr) return 0;
    // A sibling of another parent places the item last, as TVI_LAST does.
    if (after->parent != parent) after = TreeView_LastChild(*parent);
  }
  item->handle = reinterpret_cast<HTREEITEM>(++state->last_handle);
  TreeItem* inserted = item.get();
  state->items.emplace(state->last_handle, std::move(item));
  TreeView_Link(parent, after, inserted);
  TreeView_Redraw(window);
  return reinterpret_cast<LRESULT>(inserted->handle);
}

// Forgets an unlinked branch: every item in it, and every pointer to one.
void TreeView_Forget(TreeViewState* state, TreeItem* branch) {
  std::vector<TreeItem*> pending{branch};
  while (!pending.empty()) {
    TreeItem* item = pending.back();
    pending.pop_back();
    for (TreeItem* child = item->first_child; child != nullptr; child = child->next) {
      pending.push_back(child);
    }
    if (state->caret == item) state->caret = nullptr;
    if (state->top == item) state->top = nullptr;
    if (state->last_tapped == item) state->last_tapped = nullptr;
    state->items.erase(reinterpret_cast<uintptr_t>(item->handle));
  }
}

void TreeView_DeleteAll(HWND window, TreeViewState* state) {
  state->items.clear();
  state->root.first_child = nullptr;
  state->caret = nullptr;
  state->top = nullptr;
  state->last_tapped = nullptr;
  TreeView_Redraw(window);
}

LRESULT TreeView_DeleteItem(HWND window, TreeViewState* state, HTREEITEM handle) {
  if (state == nullptr) return FALSE;
  if (handle == nullptr || handle == TVI_ROOT) {
    TreeView_DeleteAll(window, state);
    return TRUE;
  }
  TreeItem* item = TreeView_Find(state, handle);
  if (item == nullptr) return FALSE;
  // The caret leaves the branch first, so the parent hears of a move between two items
  // that both still exist.
  if (TreeView_IsWithin(state->caret, item)) {
    TreeItem* heir = item->next != nullptr                 ? item->next
                     : item->previous != nullptr           ? item->previous
                     : !TreeView_IsTopLevel(*state, *item) ? item->parent
                                                           : nullptr;
    if (heir != nullptr) TreeView_Select(window, state, heir, TVC_UNKNOWN);
    item = TreeView_Find(state, handle);
    if (item == nullptr) return TRUE;
  }
  if (TreeView_IsWithin(state->top, item)) {
    TreeItem* after = TreeView_AfterBranch(item);
    state->top = after != nullptr ? after : TreeView_PreviousShown(*state, item);
  }
  TreeView_Unlink(item);
  TreeView_Forget(state, item);
  TreeView_KeepRowsFilled(window, state);
  TreeView_Redraw(window);
  return TRUE;
}

// Copies a text into a program's buffer, cut to fit with its terminator.
void TreeView_CopyText(const std::u16string& text, LPWSTR buffer, int capacity) {
  if (buffer == nullptr || buffer == CallbackText || capacity <= 0) return;
  int length = std::min(static_cast<int>(text.size()), capacity - 1);
  std::copy_n(text.begin(), length, buffer);
  buffer[length] = 0;
}

LRESULT TreeView_GetItem(TreeViewState* state, TVITEMW* record) {
  if (record == nullptr) return FALSE;
  const TreeItem* item = TreeView_Find(state, record->hItem);
  if (item == nullptr) return FALSE;
  if ((record->mask & TVIF_TEXT) != 0) {
    TreeView_CopyText(item->text, record->pszText, record->cchTextMax);
  }
  if ((record->mask & TVIF_IMAGE) != 0) record->iImage = item->image;
  if ((record->mask & TVIF_SELECTEDIMAGE) != 0) record->iSelectedImage = item->selected_image;
  if ((record->mask & TVIF_STATE) != 0) record->state = item->state & record->stateMask;
  if ((record->mask & TVIF_CHILDREN) != 0) record->cChildren = TreeView_HasChildren(*item) ? 1 : 0;
  if ((record->mask & TVIF_PARAM) != 0) record->lParam = item->data;
  return TRUE;
}

LRESULT TreeView_SetItem(HWND window, TreeViewState* state, const TVITEMW* record) {
  if (record == nullptr) return FALSE;
  TreeItem* item = TreeView_Find(state, record->hItem);
  if (item == nullptr) return FALSE;
  TreeView_ApplyFields(item, *record);
  // A collapse by TVIS_EXPANDED is told to nobody, but the top row may not stay hidden.
  if (!TreeView_IsExpanded(*item) && state->top != item && TreeView_IsWithin(state->top, item)) {
    state->top = item;
  }
  TreeView_KeepRowsFilled(window, state);
  TreeView_Redraw(window);
  return TRUE;
}

LRESULT TreeView_GetNextItem(TreeViewState* state, WPARAM relation, HTREEITEM handle) {
  if (state == nullptr) return 0;
  auto answer = [](const TreeItem* item) {
    return reinterpret_cast<LRESULT>(TreeView_Handle(item));
  };
  switch (relation) {
    case TVGN_ROOT:
      return answer(state->root.first_child);
    case TVGN_CARET:
      return answer(state->caret);
    case TVGN_FIRSTVISIBLE: {
      std::vector<TreeItem*> rows = TreeView_Rows(*state);
      return rows.empty() ? 0 : answer(rows[static_cast<size_t>(TreeView_TopRow(*state, rows))]);
    }
    case TVGN_CHILD:
      if (handle == nullptr || handle == TVI_ROOT) return answer(state->root.first_child);
      break;
    default:
      break;
  }
  TreeItem* item = TreeView_Find(state, handle);
  if (item == nullptr) return 0;
  switch (relation) {
    case TVGN_NEXT:
      return answer(item->next);
    case TVGN_PREVIOUS:
      return answer(item->previous);
    case TVGN_PARENT:
      return TreeView_IsTopLevel(*state, *item) ? 0 : answer(item->parent);
    case TVGN_CHILD:
      return answer(item->first_child);
    case TVGN_NEXTVISIBLE:
      return TreeView_IsShown(*state, *item) ? answer(TreeView_NextShown(item)) : 0;
    case TVGN_PREVIOUSVISIBLE:
      return TreeView_IsShown(*state, *item) ? answer(TreeView_PreviousShown(*state, item)) : 0;
    default:
      return 0;
  }
}

LRESULT TreeView_SelectItem(HWND window, TreeViewState* state, WPARAM how, HTREEITEM handle) {
  if (state == nullptr) return FALSE;
  TreeItem* item = TreeView_Find(state, handle);
  if (handle != nullptr && item == nullptr) return FALSE;
  if (how == TVGN_CARET) return TreeView_Select(window, state, item, TVC_UNKNOWN) ? TRUE : FALSE;
  if (how == TVGN_FIRSTVISIBLE && item != nullptr) {
    TreeView_Reveal(window, state, handle);
    item = TreeView_Find(state, handle);
    if (item == nullptr) return FALSE;
    std::vector<TreeItem*> rows = TreeView_Rows(*state);
    TreeView_ScrollTo(window, state, rows, TreeView_RowOf(rows, item));
    return TRUE;
  }
  return FALSE;
}

LRESULT TreeView_ExpandItem(HWND window, TreeViewState* state, WPARAM code, HTREEITEM handle) {
  TreeItem* item = TreeView_Find(state, handle);
  if (item == nullptr) return FALSE;
  return TreeView_Expand(window, state, item, static_cast<UINT>(code)) ? TRUE : FALSE;
}

LRESULT TreeView_EnsureVisible(HWND window, TreeViewState* state, HTREEITEM handle) {
  if (TreeView_Find(state, handle) == nullptr) return FALSE;
  bool expanded = TreeView_Reveal(window, state, handle);
  TreeItem* item = TreeView_Find(state, handle);
  if (item == nullptr) return FALSE;
  bool scrolled = TreeView_ScrollIntoView(window, state, item);
  return scrolled && !expanded ? TRUE : FALSE;
}

LRESULT TreeView_GetItemRect(HWND window, TreeViewState* state, BOOL text_only, RECT* rect) {
  if (state == nullptr || rect == nullptr) return FALSE;
  HTREEITEM handle = nullptr;
  std::memcpy(&handle, rect, sizeof handle);
  TreeItem* item = TreeView_Find(state, handle);
  if (item == nullptr || !TreeView_IsShown(*state, *item)) return FALSE;
  std::vector<TreeItem*> rows = TreeView_Rows(*state);
  int row = TreeView_RowOf(rows, item) - TreeView_TopRow(*state, rows);
  ItemLayout layout = TreeView_Layout(
      window, *state, *item, row, TreeView_RowRight(window, *state, static_cast<int>(rows.size())));
  *rect = text_only ? layout.label : layout.row;
  return TRUE;
}

// What a point of the client area is over, and the item of its row.
TVHITTESTINFO TreeView_HitTest(HWND window, TreeViewState* state, POINT point) {
  TVHITTESTINFO hit{point, 0, nullptr};
  RECT client{};
  GetClientRect(window, &client);
  if (point.x < 0) hit.flags |= TVHT_TOLEFT;
  if (point.x >= client.right) hit.flags |= TVHT_TORIGHT;
  if (point.y < 0) hit.flags |= TVHT_ABOVE;
  if (point.y >= client.bottom) hit.flags |= TVHT_BELOW;
  if (hit.flags != 0 || state == nullptr) return hit;
  std::vector<TreeItem*> rows = TreeView_Rows(*state);
  int top = TreeView_TopRow(*state, rows);
  int row = top + point.y / TreeView_RowHeight(*state);
  if (row >= static_cast<int>(rows.size())) {
    hit.flags = TVHT_NOWHERE;
    return hit;
  }
  const TreeItem& item = *rows[static_cast<size_t>(row)];
  hit.hItem = item.handle;
  ItemLayout layout =
      TreeView_Layout(window, *state, item, row - top,
                      TreeView_RowRight(window, *state, static_cast<int>(rows.size())));
  if (point.x < layout.image_left) {
    bool on_button = point.x >= layout.button_left && TreeView_ShowsButton(window, *state, item);
    hit.flags = on_button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (point.x < layout.label.left) {
    hit.flags = TVHT_ONITEMICON;
  } else if (point.x < layout.label.right) {
    hit.flags = TVHT_ONITEMLABEL;
  } else {
    hit.flags = TVHT_ONITEMRIGHT;
  }
  return hit;
}

LRESULT TreeView_OnHitTest(HWND window, TreeViewState* state, TVHITTESTINFO* record) {
  if (record == nullptr) return 0;
  *record = TreeView_HitTest(window, state, record->pt);
  return reinterpret_cast<LRESULT>(record->hItem);
}

LRESULT TreeView_SetImageList(HWND window, TreeViewState* state, WPARAM kind, HIMAGELIST list) {
  if (state == nullptr || kind != TVSIL_NORMAL) return 0;
  HIMAGELIST previous = state->images;
  state->images = list;
  TreeView_KeepRowsFilled(window, state);
  TreeView_Redraw(window);
  return reinterpret_cast<LRESULT>(previous);
}

// ---- The user ---------------------------------------------------------------------------------

// The caret's row, or the collapsed item that hides the caret.
TreeItem* TreeView_CaretRow(TreeViewState* state) {
  return state->caret != nullptr ? TreeView_ShownAncestor(*state, state->caret) : nullptr;
}

void TreeView_MoveCaret(HWND window, TreeViewState* state, WPARAM key) {
  std::vector<TreeItem*> rows = TreeView_Rows(*state);
  if (rows.empty()) return;
  TreeItem* from = TreeView_CaretRow(state);
  TreeItem* to = nullptr;
  if (key == VK_END) {
    to = rows.back();
  } else if (key == VK_HOME || from == nullptr) {
    to = rows.front();
  } else if (key == VK_UP) {
    to = TreeView_PreviousShown(*state, from);
  } else {
    to = TreeView_NextShown(from);
  }
  if (to != nullptr) TreeView_Select(window, state, to, TVC_BYKEYBOARD);
}

// Left closes the caret's branch, or moves to its parent when it is closed.
void TreeView_KeyLeft(HWND window, TreeViewState* state) {
  TreeItem* item = TreeView_CaretRow(state);
  if (item == nullptr) return;
  if (TreeView_IsExpanded(*item)) {
    TreeView_Expand(window, state, item, TVE_COLLAPSE);
  } else if (!TreeView_IsTopLevel(*state, *item)) {
    TreeView_Select(window, state, item->parent, TVC_BYKEYBOARD);
  }
}

// Right opens the caret's branch, or moves to its first child when it is open.
void TreeView_KeyRight(HWND window, TreeViewState* state) {
  TreeItem* item = TreeView_CaretRow(state);
  if (item == nullptr || !TreeView_HasChildren(*item)) return;
  if (!TreeView_IsExpanded(*item)) {
    TreeView_Expand(window, state, item, TVE_EXPAND);
  } else {
    TreeView_Select(window, state, item->first_child, TVC_BYKEYBOARD);
  }
}

void TreeView_KeyDown(HWND window, TreeViewState* state, WPARAM key) {
  if (state == nullptr) return;
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
      TreeView_MoveCaret(window, state, key);
      break;
    case VK_LEFT:
      TreeView_KeyLeft(window, state);
      break;
    case VK_RIGHT:
      TreeView_KeyRight(window, state);
      break;
    case VK_RETURN:
      TreeView_NotifyPlain(window, NM_RETURN);
      break;
    default:
      break;
  }
}

// A tap on the bar pages above or below its thumb.
void TreeView_TapScrollBar(HWND window, TreeViewState* state, int y) {
  std::vector<TreeItem*> rows = TreeView_Rows(*state);
  RECT thumb = TreeView_Thumb(window, *state, rows);
  int top = TreeView_TopRow(*state, rows);
  int visible = TreeView_VisibleRows(window, *state);
  if (y < thumb.top) TreeView_ScrollTo(window, state, rows, top - visible);
  if (y >= thumb.bottom) TreeView_ScrollTo(window, state, rows, top + visible);
}

void TreeView_Tap(HWND window, TreeViewState* state, LPARAM lparam) {
  if (state == nullptr) return;
  SetFocus(window);
  POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  int row_count = static_cast<int>(TreeView_Rows(*state).size());
  if (TreeView_HasScrollBar(window, *state, row_count) &&
      point.x >= TreeView_ScrollBar(window, *state, row_count).left) {
    TreeView_TapScrollBar(window, state, point.y);
    return;
  }
  if (TreeView_NotifyPlain(window, NM_CLICK) != 0) return;
  state = TreeView_GetState(window);
  if (state == nullptr) return;
  TVHITTESTINFO hit = TreeView_HitTest(window, state, point);
  TreeItem* item = TreeView_Find(state, hit.hItem);
  // Only two taps in a row on the same item make a double tap.
  TreeItem* tapped_before = state->last_tapped;
  state->last_tapped = nullptr;
  if (item == nullptr) return;
  if ((hit.flags & TVHT_ONITEMBUTTON) != 0) {
    TreeView_Expand(window, state, item, TVE_TOGGLE);
    return;
  }
  if ((hit.flags & TVHT_ONITEM) == 0) return;
  DWORD now = GetTickCount();
  if (item == tapped_before && now - state->last_tap_time <= DoubleTapMilliseconds) {
    TreeView_Expand(window, state, item, TVE_TOGGLE);
    return;
  }
  TreeView_Select(window, state, item, TVC_BYMOUSE);
  state->last_tapped = TreeView_Find(state, hit.hItem);
  state->last_tap_time = now;
}

// A smaller view still shows the caret, and no empty rows below the last one.
void TreeView_OnSize(HWND window, TreeViewState* state) {
  if (state == nullptr) return;
  TreeView_KeepRowsFilled(window, state);
  TreeItem* caret_row = TreeView_CaretRow(state);
  if (caret_row != nullptr) TreeView_ScrollIntoView(window, state, caret_row);
}

void TreeView_SetFont(HWND window, TreeViewState* state, HFONT font, bool redraw) {
  if (state == nullptr) return;
  state->font = font;
  // Taller or shorter rows move the caret's row on the screen.
  TreeView_OnSize(window, state);
  if (redraw) TreeView_Redraw(window);
}

void TreeView_SetFocus(HWND window, TreeViewState* state, bool focused) {
  if (state == nullptr) return;
  state->focused = focused;
  TreeView_Redraw(window);
}

void TreeView_Destroy(HWND window, TreeViewState* state) {
  delete state;
  SetWindowLongW(window, 0, 0);
}

LRESULT TreeViewWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  TreeViewState* state = TreeView_GetState(window);
  switch (message) {
    case WM_CREATE:
      SetWindowLongW(window, 0, reinterpret_cast<LONG_PTR>(new TreeViewState));
      return 0;
    case WM_NCDESTROY:
      TreeView_Destroy(window, state);
      return 0;
    case WM_PAINT:
      TreeView_OnPaint(window, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting fills the whole view
    case WM_SIZE:
      TreeView_OnSize(window, state);
      return 0;
    case WM_SETFONT:
      TreeView_SetFont(window, state, reinterpret_cast<HFONT>(wparam), LOWORD(lparam) != 0);
      return 0;
    case WM_GETFONT:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TreeView_SetFocus(window, state, message == WM_SETFOCUS);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      TreeView_KeyDown(window, state, wparam);
      return 0;
    case WM_LBUTTONDOWN:
      TreeView_Tap(window, state, lparam);
      return 0;
    case TVM_INSERTITEMW:
      return TreeView_InsertItem(window, state, reinterpret_cast<const TVINSERTSTRUCTW*>(lparam));
    case TVM_DELETEITEM:
      return TreeView_DeleteItem(window, state, reinterpret_cast<HTREEITEM>(lparam));
    case TVM_EXPAND:
      return TreeView_ExpandItem(window, state, wparam, reinterpret_cast<HTREEITEM>(lparam));
    case TVM_GETITEMRECT:
      return TreeView_GetItemRect(window, state, static_cast<BOOL>(wparam),
                                  reinterpret_cast<RECT*>(lparam));
    case TVM_GETCOUNT:
      return state != nullptr ? static_cast<LRESULT>(state->items.size()) : 0;
    case TVM_GETIMAGELIST:
      return state != nullptr && wparam == TVSIL_NORMAL ? reinterpret_cast<LRESULT>(state->images)
                                                        : 0;
    case TVM_SETIMAGELIST:
      return TreeView_SetImageList(window, state, wparam, reinterpret_cast<HIMAGELIST>(lparam));
    case TVM_GETNEXTITEM:
      return TreeView_GetNextItem(state, wparam, reinterpret_cast<HTREEITEM>(lparam));
    case TVM_SELECTITEM:
      return TreeView_SelectItem(window, state, wparam, reinterpret_cast<HTREEITEM>(lparam));
    case TVM_GETVISIBLECOUNT:
      return state != nullptr ? TreeView_VisibleRows(window, *state) : 0;
    case TVM_HITTEST:
      return TreeView_OnHitTest(window, state, reinterpret_cast<TVHITTESTINFO*>(lparam));
    case TVM_ENSUREVISIBLE:
      return TreeView_EnsureVisible(window, state, reinterpret_cast<HTREEITEM>(lparam));
    case TVM_GETITEMW:
      return TreeView_GetItem(state, reinterpret_cast<TVITEMW*>(lparam));
    case TVM_SETITEMW:
      return TreeView_SetItem(window, state, reinterpret_cast<const TVITEMW*>(lparam));
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

namespace corv::controls {

void register_tree_view_class() { register_control_class(WC_TREEVIEWW, TreeViewWindowProc); }

}  // namespace corv::controls
