// The list view in a dialog, as the sound chooser uses it: one column, no header, small
// icons, single selection, sorted, full-row select; its messages, keys, taps, pixels and
// notifications.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/controls/common_control_fixture.h"

namespace corv::testing {
namespace {

constexpr WORD ListId = 1089;
constexpr COLORREF SelectedColour = RGB(16, 40, 96);
constexpr COLORREF InactiveColour = RGB(192, 192, 192);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF ThumbColour = RGB(128, 128, 128);
constexpr COLORREF IconColours[] = {RGB(255, 0, 0), RGB(0, 160, 0)};
constexpr int IconSide = 16;
constexpr DWORD ChooserStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING | LVS_NOCOLUMNHEADER |
                               WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;

const DialogItemTemplate ChooserItems[] = {
    {WC_LISTVIEW, u"", ListId, ChooserStyle, 0, 0, 100, 60},
    {WC_BUTTON, u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 2, 64, 40, 12},
};
const DialogTemplate ChooserDialog = {906,
                                      WS_POPUP | DS_SETFONT,
                                      u"Chooser",
                                      u"System",
                                      8,
                                      0,
                                      0,
                                      100,
                                      80,
                                      ChooserItems,
                                      static_cast<int>(std::size(ChooserItems))};

std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class ListViewTest : public CommonControlTest {
 protected:
  // The chooser's dialog with its list view made as the chooser makes it: one 240-pixel
  // column, full-row select, two 16 x 16 icons (red, green).
  HWND open_chooser() {
    open(ChooserDialog);
    HWND view = item(ListId);
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 240, const_cast<LPWSTR>(u"Звуки"), 0, 0};
    EXPECT_EQ(SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
    DWORD styles = static_cast<DWORD>(SendMessageW(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, styles | LVS_EX_FULLROWSELECT);
    icons_ = ImageList_Create(IconSide, IconSide, ILC_COLOR, 1, 1);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(memory, 2 * IconSide, IconSide);
    HGDIOBJ previous = SelectObject(memory, strip);
    for (int index = 0; index < 2; ++index) {
      HBRUSH brush = CreateSolidBrush(IconColours[index]);
      RECT square{index * IconSide, 0, (index + 1) * IconSide, IconSide};
      FillRect(memory, &square, brush);
      DeleteObject(brush);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    ImageList_Add(icons_, strip, nullptr);
    DeleteObject(strip);
    SendMessageW(view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(icons_));
    return view;
  }

  int insert(const std::u16string& text, int image, LPARAM data, int at = 0) {
    LVITEMW record{};
    record.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    record.iItem = at;
    record.pszText = const_cast<LPWSTR>(text.c_str());
    record.iImage = image;
    record.lParam = data;
    return static_cast<int>(
        SendMessageW(item(ListId), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&record)));
  }

  // "a.mp3" ... "j.mp3" with data 0 ... 9, and item 0 selected and focused as the chooser
  // leaves it, the focus on the view.
  void fill_ten() {
    for (int index = 0; index < 10; ++index) {
      insert(std::u16string(1, static_cast<char16_t>(u'a' + index)) + u".mp3", index % 2, index);
    }
    SendMessageW(item(ListId), LVM_SETSELECTIONMARK, 0, 0);
    set_state(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(item(ListId));
    notifications.clear();
  }

  LRESULT set_state(int index, UINT state, UINT mask) {
    LVITEMW record{};
    record.state = state;
    record.stateMask = mask;
    return SendMessageW(item(ListId), LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(&record));
  }

  int next(int start, UINT flags) {
    return static_cast<int>(
        SendMessageW(item(ListId), LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
  }
  int selected() { return next(-1, LVNI_SELECTED); }
  int mark() { return static_cast<int>(SendMessageW(item(ListId), LVM_GETSELECTIONMARK, 0, 0)); }

  std::vector<std::string> texts() {
    std::vector<std::string> all;
    int count = static_cast<int>(SendMessageW(item(ListId), LVM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
      WCHAR text[64] = {};
      LVITEMW record{};
      record.pszText = text;
      record.cchTextMax = 64;
      SendMessageW(item(ListId), LVM_GETITEMTEXTW, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&record));
      all.push_back(narrow(text));
    }
    return all;
  }

  LPARAM data_of(int index) {
    LVITEMW record{};
    record.mask = LVIF_PARAM;
    record.iItem = index;
    SendMessageW(item(ListId), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    return record.lParam;
  }

  // The rows the selection highlight covers, on the screen column x of the view.
  std::pair<int, int> highlighted_rows(int x) {
    paint();
    RECT client{};
    GetClientRect(item(ListId), &client);
    int first = -1;
    int last = -1;
    for (int y = 0; y < client.bottom; ++y) {
      if (pixel(item(ListId), x, y) != SelectedColour) continue;
      if (first < 0) first = y;
      last = y;
    }
    return first < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
  }

  int row_height() {
    auto rows = highlighted_rows(IconSide + 3);
    return rows.second - rows.first;
  }

  // Pixels of dark text (neutral grey below 100: black antialiased) in a rectangle of the view.
  int dark_pixels(const RECT& area) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        COLORREF colour = pixel(item(ListId), x, y);
        BYTE red = GetRValue(colour);
        count += red < 100 && red == GetGValue(colour) && red == GetBValue(colour);
      }
    }
    return count;
  }

  std::vector<UINT> codes() const {
    std::vector<UINT> all;
    for (const SeenNotification& seen : notifications) {
      if (!seen.command) all.push_back(seen.code);
    }
    return all;
  }

  HIMAGELIST icons_ = nullptr;
};

TEST_F(ListViewTest, InsertedItemsSortByTextAndKeepTheirData) {
  open_chooser();
  struct Insertion {
    std::u16string text;
    LPARAM data;
    int expected_at;  // where it lands among those before it
  };
  const Insertion insertions[] = {
      {u"b.mp3", 1, 0},    {u"A.wav", 2, 0}, {u"c.ogg", 3, 2}, {u"a.mp3", 4, 0},
      {u"Ёлка.mp3", 5, 4}, {u"B.MP3", 6, 3},  // equal to "b.mp3" but for case: after it
  };
  for (const Insertion& row : insertions) {
    EXPECT_EQ(insert(row.text, 0, row.data, 0), row.expected_at) << narrow(row.text);
  }
  EXPECT_EQ(texts(), (std::vector<std::string>{"a.mp3", "A.wav", "b.mp3", "B.MP3", "c.ogg",
                                               narrow(u"Ёлка.mp3")}));
  std::vector<LPARAM> data;
  for (int index = 0; index < 6; ++index) data.push_back(data_of(index));
  EXPECT_EQ(data, (std::vector<LPARAM>{4, 2, 1, 6, 3, 5}));

  // Reading: texts cut to the buffer, with their terminator; bad items give nothing.
  WCHAR small[3] = {u'x', u'x', u'x'};
  LVITEMW record{};
  record.pszText = small;
  record.cchTextMax = 3;
  EXPECT_EQ(SendMessageW(item(ListId), LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&record)), 2);
  EXPECT_EQ(std::u16string(small), u"A.");
  record.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  record.iItem = 6;
  EXPECT_EQ(SendMessageW(item(ListId), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)), FALSE);
  EXPECT_EQ(SendMessageW(item(ListId), LVM_GETITEMTEXTW, 6, reinterpret_cast<LPARAM>(&record)), 0);

  SendMessageW(item(ListId), LVM_SETSELECTIONMARK, 0, 3);
  EXPECT_EQ(SendMessageW(item(ListId), LVM_DELETEALLITEMS, 0, 0), TRUE);
  EXPECT_EQ(SendMessageW(item(ListId), LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(mark(), -1);
  EXPECT_EQ(selected(), -1);
}

TEST_F(ListViewTest, ItemStatesSelectionMarkAndStylesAnswerAsDocumented) {
  open_chooser();
  fill_ten();
  HWND view = item(ListId);
  // Single selection: selecting item 4 takes the selection from item 0, focusing it takes
  // the focus; each change is notified with the old and the new state.
  EXPECT_EQ(set_state(4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED), TRUE);
  ASSERT_EQ(notifications.size(), 2u);
  EXPECT_EQ(notifications[0].item, 0);
  EXPECT_EQ(notifications[0].old_state, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(notifications[0].new_state, 0u);
  EXPECT_EQ(notifications[1].item, 4);
  EXPECT_EQ(notifications[1].old_state, 0u);
  EXPECT_EQ(notifications[1].new_state, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(notifications[1].id, ListId);
  EXPECT_EQ(selected(), 4);
  EXPECT_EQ(next(4, LVNI_SELECTED), -1);
  EXPECT_EQ(next(-1, LVNI_FOCUSED), 4);
  EXPECT_EQ(next(-1, LVNI_ALL), 0);
  EXPECT_EQ(next(9, LVNI_ALL), -1);
  EXPECT_EQ(SendMessageW(view, LVM_GETITEMSTATE, 4, LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_EQ(SendMessageW(view, LVM_GETITEMSTATE, 0, LVIS_SELECTED | LVIS_FOCUSED), 0);
  // The same state again changes nothing and tells nothing.
  notifications.clear();
  EXPECT_EQ(set_state(4, LVIS_SELECTED, LVIS_SELECTED), TRUE);
  EXPECT_TRUE(notifications.empty());
  EXPECT_EQ(set_state(10, LVIS_SELECTED, LVIS_SELECTED), FALSE);
  // -1: every item.
  EXPECT_EQ(set_state(-1, 0, LVIS_SELECTED | LVIS_FOCUSED), TRUE);
  EXPECT_EQ(selected(), -1);
  EXPECT_EQ(next(-1, LVNI_FOCUSED), -1);

  // The selection mark is the program's to set; each call answers the one before.
  EXPECT_EQ(SendMessageW(view, LVM_SETSELECTIONMARK, 0, 7), 0);
  EXPECT_EQ(SendMessageW(view, LVM_SETSELECTIONMARK, 0, 2), 7);
  EXPECT_EQ(mark(), 2);

  // Extended styles: a zero mask sets them all; a mask changes only its bits.
  EXPECT_EQ(SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);
  EXPECT_EQ(SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, 0xFF), 0);
  EXPECT_EQ(SendMessageW(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);
  EXPECT_EQ(SendMessageW(view, LVM_GETIMAGELIST, LVSIL_SMALL, 0),
            reinterpret_cast<LRESULT>(icons_));
  EXPECT_EQ(SendMessageW(view, LVM_GETIMAGELIST, LVSIL_NORMAL, 0), 0);
}

TEST_F(ListViewTest, UpAndDownMoveTheSelectionAndScrollEnterReturns) {
  struct Case {
    int start;  // item selected first (-1: none)
    std::vector<WPARAM> keys;
    int expected;  // the selected item and the mark after
  };
  const Case cases[] = {
      {0, {VK_DOWN}, 1},
      {0, {VK_DOWN, VK_DOWN, VK_UP}, 1},
      {0, {VK_UP}, 0},              // no wrap at the top
      {9, {VK_DOWN}, 9},            // nor at the bottom
      {-1, {VK_DOWN}, 0},           // nothing selected: the first item
      {3, {VK_LEFT, VK_RIGHT}, 3},  // the other arrows change nothing
      {0, std::vector<WPARAM>(9, VK_DOWN), 9},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.start);
    open_chooser();
    fill_ten();
    if (row.start != 0) {
      set_state(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
      SendMessageW(item(ListId), LVM_SETSELECTIONMARK, 0, row.start);
      if (row.start >= 0) {
        set_state(row.start, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      }
    }
    press(row.keys);
    EXPECT_EQ(selected(), row.expected);
    EXPECT_EQ(next(-1, LVNI_FOCUSED), row.expected);
    EXPECT_EQ(mark(), row.expected);
    EXPECT_EQ(GetFocus(), item(ListId)) << "the arrows stay with the view";
    DestroyWindow(dialog_);
  }

  // Scrolling: the selection stays on the screen, at the bottom row once it passes it.
  open_chooser();
  fill_ten();
  int height = row_height();
  ASSERT_GT(height, IconSide);
  RECT client{};
  GetClientRect(item(ListId), &client);
  int visible = client.bottom / height;
  ASSERT_LT(visible, 10) << "the test wants a view that does not show every row";
  press(std::vector<WPARAM>(9, VK_DOWN));
  EXPECT_EQ(highlighted_rows(IconSide + 3), (std::pair{(visible - 1) * height, visible * height}));
  press(std::vector<WPARAM>(9, VK_UP));
  EXPECT_EQ(highlighted_rows(IconSide + 3), (std::pair{0, height}));

  // Enter: NM_RETURN to the parent, and no press of the dialog's default button.
  notifications.clear();
  press(VK_RETURN);
  EXPECT_EQ(codes(), (std::vector<UINT>{NM_RETURN}));
  for (const SeenNotification& seen : notifications) EXPECT_FALSE(seen.command);
}

TEST_F(ListViewTest, RowsShowIconTextAndTheSelection) {
  HWND view = open_chooser();
  insert(u"alarm.wav", 0, 0);
  insert(u"card.mp3", 1, 1);
  SendMessageW(view, LVM_SETSELECTIONMARK, 0, 0);
  set_state(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetFocus(view);
  int height = row_height();
  RECT client{};
  GetClientRect(view, &client);
  int row0 = height / 2;
  int row1 = height + height / 2;

  // The icons by the items' images, at the left of each row.
  EXPECT_EQ(pixel(view, 2 + IconSide / 2, row0), IconColours[0]);
  EXPECT_EQ(pixel(view, 2 + IconSide / 2, row1), IconColours[1]);
  // Full-row select: the selected row is highlighted across the view, the other is white
  // but for its text.
  EXPECT_EQ(pixel(view, client.right - 2, row1), SelectedColour);
  EXPECT_EQ(pixel(view, client.right - 2, row0), White);
  EXPECT_EQ(dark_pixels(RECT{IconSide + 4, height, client.right, 2 * height}), 0)
      << "the selected row's text is light on the highlight";
  EXPECT_GT(dark_pixels(RECT{IconSide + 4, 0, client.right, height}), 0);
  // No scroll bar while every row fits.
  EXPECT_EQ(count_of(view, RECT{client.right - 8, 0, client.right, client.bottom}, ThumbColour), 0);

  // Without full-row select only the text is highlighted.
  SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, 0);
  EXPECT_EQ(pixel(view, client.right - 2, row1), White);
  EXPECT_EQ(pixel(view, IconSide + 5, row1), SelectedColour);

  // Without the focus the selection is not shown, unless LVS_SHOWSELALWAYS (grey).
  SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  SetFocus(item(IDOK));
  EXPECT_EQ(pixel(view, client.right - 2, row1), White);
  SetWindowLongW(view, GWL_STYLE, GetWindowLongW(view, GWL_STYLE) | LVS_SHOWSELALWAYS);
  InvalidateRect(view, nullptr, FALSE);
  EXPECT_EQ(pixel(view, client.right - 2, row1), InactiveColour);

  // More rows than fit: the bar at the right edge, its thumb at the top.
  for (int index = 0; index < 10; ++index) insert(u"z" + std::u16string(1, u'0' + index), 0, 9);
  EXPECT_EQ(pixel(view, client.right - 4, 1), ThumbColour);
  EXPECT_NE(pixel(view, client.right - 4, client.bottom - 2), ThumbColour);
}

TEST_F(ListViewTest, TapsChooseAnItemAndPageTheBar) {
  HWND view = open_chooser();
  fill_ten();
  int height = row_height();
  SetFocus(item(IDOK));
  RECT client{};
  GetClientRect(view, &client);
  notifications.clear();

  tap(view, 40, height + height / 2);
  EXPECT_EQ(GetFocus(), view);
  EXPECT_EQ(selected(), 1);
  EXPECT_EQ(mark(), 1);
  std::vector<UINT> expected{LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_CLICK};
  EXPECT_EQ(codes(), expected);
  EXPECT_EQ(notifications.back().item, 1);

  // Below the thumb: a page down; the rows move, the selection stays with its item.
  int visible = client.bottom / height;
  tap(view, client.right - 3, client.bottom - 2);
  tap(view, 40, height / 2);
  EXPECT_EQ(selected(), visible);
  EXPECT_EQ(data_of(selected()), visible);
  // Above the thumb: back up.
  tap(view, client.right - 3, 1);
  tap(view, 40, height / 2);
  EXPECT_EQ(selected(), 0);
}

TEST_F(ListViewTest, TheViewDestroysItsImageListsUnlessShared) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared);
    HWND view = open_chooser();
    if (shared)
      SetWindowLongW(view, GWL_STYLE, GetWindowLongW(view, GWL_STYLE) | LVS_SHAREIMAGELISTS);
    EXPECT_EQ(ImageList_GetImageCount(icons_), 2);
    DestroyWindow(dialog_);
    EXPECT_EQ(ImageList_GetImageCount(icons_), shared ? 2 : 0);
    // Destroying it again afterwards, as the chooser's own clean-up does, is harmless.
    EXPECT_EQ(ImageList_Destroy(icons_), shared ? TRUE : FALSE);
  }
}

}  // namespace
}  // namespace corv::testing
