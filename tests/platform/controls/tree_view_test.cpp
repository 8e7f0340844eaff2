// The tree view in a dialog, as the folder browser uses it: buttons, lines, lines at the
// root and the selection always shown, a masked image list of two folder images; its
// messages, the notifications to the dialog, keys, taps, scrolling and pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/controls/common_control_fixture.h"

namespace corv::testing {
namespace {

constexpr WORD TreeId = 1055;
constexpr COLORREF SelectedColour = RGB(16, 40, 96);
constexpr COLORREF InactiveColour = RGB(192, 192, 192);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Grey = RGB(128, 128, 128);  // lines, button frames and the thumb
constexpr COLORREF Green = RGB(0, 255, 0);     // the images' transparent colour
constexpr COLORREF ImageColours[] = {RGB(255, 0, 0), RGB(0, 0, 255)};
constexpr int ImageWidth = 16;
constexpr int ImageHeight = 15;
constexpr DWORD BrowserStyle =
    TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP;

const DialogItemTemplate BrowserItems[] = {
    {WC_TREEVIEW, u"", TreeId, BrowserStyle, 0, 0, 100, 60},
    {WC_BUTTON, u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 2, 64, 40, 12},
};
const DialogTemplate BrowserDialog = {907,
                                      WS_POPUP | DS_SETFONT,
                                      u"Folders",
                                      u"System",
                                      8,
                                      0,
                                      0,
                                      100,
                                      80,
                                      BrowserItems,
                                      static_cast<int>(std::size(BrowserItems))};

std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class TreeViewTest : public CommonControlTest {
 protected:
  ~TreeViewTest() override {
    if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
    if (images_ != nullptr) ImageList_Destroy(images_);
  }

  // The browser's dialog with the tree's image list made as the browser makes it: two
  // 16 x 15 images on green, which is transparent; 0 red, 1 blue, each inside a green
  // border of one pixel.
  HWND open_browser() {
    open(BrowserDialog);
    images_ = ImageList_Create(ImageWidth, ImageHeight, ILC_COLOR | ILC_MASK, 2, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(memory, 2 * ImageWidth, ImageHeight);
    HGDIOBJ previous = SelectObject(memory, strip);
    for (int y = 0; y < ImageHeight; ++y) {
      for (int x = 0; x < 2 * ImageWidth; ++x) {
        int column = x % ImageWidth;
        bool border = column == 0 || column == ImageWidth - 1 || y == 0 || y == ImageHeight - 1;
        SetPixel(memory, x, y, border ? Green : ImageColours[x / ImageWidth]);
      }
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    ImageList_AddMasked(images_, strip, Green);
    DeleteObject(strip);
    EXPECT_EQ(
        SendMessageW(tree(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_)), 0);
    return tree();
  }

  HWND tree() const { return item(TreeId); }

  HTREEITEM insert(HTREEITEM parent, const std::u16string& text, HTREEITEM after = TVI_LAST,
                   int image = 1, int selected_image = 1) {
    TVINSERTSTRUCT record{};
    record.hParent = parent;
    record.hInsertAfter = after;
    record.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    record.item.pszText = const_cast<LPWSTR>(text.c_str());
    record.item.iImage = image;
    record.item.iSelectedImage = selected_image;
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree(), TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&record)));
  }

  // The folders, all collapsed, nothing selected, the focus on the tree:
  //   Storage Card
  //     Music
  //       Jazz
  //       Rock
  //     Podcasts
  //   My Documents
  //     Sounds
  void fill_folders() {
    HTREEITEM card = named_["Storage Card"] = insert(TVI_ROOT, u"Storage Card");
    HTREEITEM music = named_["Music"] = insert(card, u"Music");
    named_["Jazz"] = insert(music, u"Jazz");
    named_["Rock"] = insert(music, u"Rock");
    named_["Podcasts"] = insert(card, u"Podcasts");
    HTREEITEM documents = named_["My Documents"] = insert(TVI_ROOT, u"My Documents");
    named_["Sounds"] = insert(documents, u"Sounds");
    SetFocus(tree());
    notifications.clear();
  }

  HTREEITEM named(const std::string& name) { return named_.at(name); }
  std::string name_of(HTREEITEM handle) {
    for (const auto& [name, item] : named_) {
      if (item == handle) return name;
    }
    return handle == nullptr ? "(none)" : "(unknown)";
  }

  HTREEITEM next(HTREEITEM from, UINT relation) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree(), TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
  }
  HTREEITEM caret() { return next(nullptr, TVGN_CARET); }

  std::string text_of(HTREEITEM handle, int capacity = 64) {
    std::u16string text(static_cast<size_t>(capacity), u'\0');
    TVITEM record{};
    record.mask = TVIF_TEXT;
    record.hItem = handle;
    record.pszText = text.data();
    record.cchTextMax = capacity;
    if (SendMessageW(tree(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&record)) == FALSE) {
      return "(refused)";
    }
    return narrow(text.c_str());
  }

  std::pair<int, int> images_of(HTREEITEM handle) {
    TVITEM record{};
    record.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    record.hItem = handle;
    SendMessageW(tree(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&record));
    return {record.iImage, record.iSelectedImage};
  }

  bool expanded(HTREEITEM handle) {
    TVITEM record{};
    record.mask = TVIF_STATE;
    record.stateMask = TVIS_EXPANDED;
    record.hItem = handle;
    SendMessageW(tree(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&record));
    return (record.state & TVIS_EXPANDED) != 0;
  }
  std::set<std::string> expanded_names() {
    std::set<std::string> names;
    for (const auto& [name, handle] : named_) {
      if (expanded(handle)) names.insert(name);
    }
    return names;
  }

  LRESULT expand(HTREEITEM handle, UINT code) {
    return SendMessageW(tree(), TVM_EXPAND, code, reinterpret_cast<LPARAM>(handle));
  }
  LRESULT select(HTREEITEM handle) {
    return SendMessageW(tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(handle));
  }

  // The item's row (whole, or the text alone) in the tree's pixels; empty when hidden.
  RECT rect_of(HTREEITEM handle, bool text_only) {
    RECT rect{};
    std::memcpy(&rect, &handle, sizeof handle);
    if (SendMessageW(tree(), TVM_GETITEMRECT, text_only ? TRUE : FALSE,
                     reinterpret_cast<LPARAM>(&rect)) == FALSE) {
      return RECT{};
    }
    return rect;
  }
  int middle_of_row(HTREEITEM handle) {
    RECT row = rect_of(handle, false);
    return (row.top + row.bottom) / 2;
  }
  // One step of indentation: how far a child's text stands right of its parent's.
  int indent() {
    expand(named("My Documents"), TVE_EXPAND);
    int step = rect_of(named("Sounds"), true).left - rect_of(named("My Documents"), true).left;
    expand(named("My Documents"), TVE_COLLAPSE);
    notifications.clear();
    return step;
  }

  // The notifications of the tree, as "code item" (and the old item for the selection).
  std::vector<std::string> told() {
    std::vector<std::string> all;
    for (const SeenNotification& seen : notifications) {
      if (seen.command) {
        all.push_back("command " + std::to_string(seen.id));
        continue;
      }
      switch (seen.code) {
        case TVN_SELCHANGING:
        case TVN_SELCHANGED:
          all.push_back(std::string(seen.code == TVN_SELCHANGING ? "changing " : "changed ") +
                        name_of(seen.tree_old_item) + " > " + name_of(seen.tree_item));
          break;
        case TVN_ITEMEXPANDING:
        case TVN_ITEMEXPANDED:
          all.push_back(std::string(seen.code == TVN_ITEMEXPANDING ? "expanding " : "expanded ") +
                        name_of(seen.tree_item) + (seen.action == TVE_EXPAND ? " open" : " close"));
          break;
        case NM_CLICK:
          all.push_back("click");
          break;
        case NM_RETURN:
          all.push_back("return");
          break;
        default:
          all.push_back("code " + std::to_string(seen.code));
      }
    }
    return all;
  }

  std::map<std::string, HTREEITEM> named_;
  HIMAGELIST images_ = nullptr;
};

using Told = std::vector<std::string>;

TEST_F(TreeViewTest, InsertedItemsTakeTheirPlacesAndKeepTheirFields) {
  open_browser();
  // Among the top-level items: last, first, after a given sibling.
  HTREEITEM b = insert(TVI_ROOT, u"b");
  HTREEITEM a = insert(TVI_ROOT, u"a", TVI_FIRST);
  HTREEITEM d = insert(nullptr, u"d");
  HTREEITEM c = insert(TVI_ROOT, u"c", b);
  ASSERT_NE(a, nullptr);
  std::vector<std::string> top;
  for (HTREEITEM item = next(nullptr, TVGN_ROOT); item != nullptr; item = next(item, TVGN_NEXT)) {
    top.push_back(text_of(item));
  }
  EXPECT_EQ(top, (std::vector<std::string>{"a", "b", "c", "d"}));
  // Sorted children: by text without regard to case, equal texts in the order inserted.
  for (const char16_t* name : {u"Rock", u"jazz", u"Blues", u"Jazz", u"ёлка", u"Ёж"}) {
    insert(c, name, TVI_SORT);
  }
  std::vector<std::string> children;
  for (HTREEITEM item = next(c, TVGN_CHILD); item != nullptr; item = next(item, TVGN_NEXT)) {
    children.push_back(text_of(item));
  }
  EXPECT_EQ(children, (std::vector<std::string>{"Blues", "jazz", "Jazz", "Rock", narrow(u"Ёж"),
                                                narrow(u"ёлка")}));
  HTREEITEM blues = next(c, TVGN_CHILD);

  struct Walk {
    HTREEITEM from;
    UINT relation;
    HTREEITEM expected;
  };
  const Walk walks[] = {
      {nullptr, TVGN_ROOT, a},
      {nullptr, TVGN_CHILD, a},
      {TVI_ROOT, TVGN_CHILD, a},
      {b, TVGN_PREVIOUS, a},
      {a, TVGN_PREVIOUS, nullptr},
      {d, TVGN_NEXT, nullptr},
      {blues, TVGN_PARENT, c},
      {c, TVGN_PARENT, nullptr},
      {a, TVGN_CHILD, nullptr},
      {nullptr, TVGN_CARET, nullptr},
      {c, TVGN_NEXTVISIBLE, d},            // c is collapsed
      {blues, TVGN_NEXTVISIBLE, nullptr},  // hidden: none
  };
  for (const Walk& walk : walks) {
    EXPECT_EQ(next(walk.from, walk.relation), walk.expected)
        << "from " << (walk.from ? text_of(walk.from) : "null") << " by " << walk.relation;
  }

  // Reading and setting: texts cut to the buffer with their terminator, the images.
  EXPECT_EQ(text_of(c, 1), "");
  EXPECT_EQ(text_of(blues, 3), "Bl");
  EXPECT_EQ(images_of(blues), (std::pair{1, 1}));
  TVITEM change{};
  change.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  change.hItem = blues;
  change.iImage = 0;
  change.iSelectedImage = 0;
  EXPECT_EQ(SendMessageW(tree(), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&change)), TRUE);
  EXPECT_EQ(images_of(blues), (std::pair{0, 0}));
  EXPECT_EQ(SendMessageW(tree(), TVM_GETCOUNT, 0, 0), 10);

  // Deleting a branch takes its children; the handles are refused afterwards, also as a
  // parent or a sibling to insert at.
  EXPECT_EQ(SendMessageW(tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(c)), TRUE);
  EXPECT_EQ(SendMessageW(tree(), TVM_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(text_of(c), "(refused)");
  EXPECT_EQ(text_of(blues), "(refused)");
  change.hItem = blues;
  EXPECT_EQ(SendMessageW(tree(), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&change)), FALSE);
  EXPECT_EQ(SendMessageW(tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(c)), FALSE);
  EXPECT_EQ(insert(c, u"orphan"), nullptr);
  EXPECT_EQ(insert(TVI_ROOT, u"lost", blues), nullptr);
  EXPECT_EQ(next(b, TVGN_NEXT), d);
  HTREEITEM e = insert(TVI_ROOT, u"e");
  EXPECT_NE(e, c) << "handles are not reused";
  EXPECT_NE(e, blues);

  // Deleting everything; the tree starts again empty.
  select(b);
  EXPECT_EQ(SendMessageW(tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)), TRUE);
  EXPECT_EQ(SendMessageW(tree(), TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(next(nullptr, TVGN_ROOT), nullptr);
  EXPECT_EQ(caret(), nullptr);
  EXPECT_EQ(SendMessageW(tree(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0),
            reinterpret_cast<LRESULT>(images_));
}

TEST_F(TreeViewTest, SelectingIsNotifiedBeforeAndAfterAndMayBeRefused) {
  open_browser();
  fill_folders();
  EXPECT_EQ(select(named("Podcasts")), TRUE);
  // Once the move is allowed the hidden item is shown: its parent expands, as the parent
  // is told.
  EXPECT_EQ(told(), (Told{"changing (none) > Podcasts", "expanding Storage Card open",
                          "expanded Storage Card open", "changed (none) > Podcasts"}));
  EXPECT_EQ(notifications[0].action, TVC_UNKNOWN);
  EXPECT_NE(notifications[3].tree_state & TVIS_SELECTED, 0u);
  EXPECT_EQ(notifications[3].id, TreeId);
  EXPECT_EQ(caret(), named("Podcasts"));

  // The same item again tells nothing.
  notifications.clear();
  EXPECT_EQ(select(named("Podcasts")), TRUE);
  EXPECT_EQ(told(), Told{});

  // A refusal keeps the caret where it is and tells no change.
  answer_notify = [](HWND, NMHDR& header) -> LRESULT { return header.code == TVN_SELCHANGING; };
  EXPECT_EQ(select(named("My Documents")), FALSE);
  EXPECT_EQ(told(), (Told{"changing Podcasts > My Documents"}));
  EXPECT_EQ(caret(), named("Podcasts"));
  answer_notify = nullptr;

  // Nothing selected: null.
  notifications.clear();
  EXPECT_EQ(select(nullptr), TRUE);
  EXPECT_EQ(told(), (Told{"changing Podcasts > (none)", "changed Podcasts > (none)"}));
  EXPECT_EQ(caret(), nullptr);
  TVITEM record{};
  record.mask = TVIF_STATE;
  record.stateMask = TVIS_SELECTED;
  record.hItem = named("Podcasts");
  SendMessageW(tree(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(record.state, 0u);

  // Making a hidden item visible expands what hides it and selects nothing.
  notifications.clear();
  EXPECT_EQ(rect_of(named("Jazz"), false).bottom, 0) << "hidden: no rectangle";
  EXPECT_EQ(SendMessageW(tree(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(named("Jazz"))),
            FALSE)
      << "it expanded rather than scrolled";
  EXPECT_EQ(told(), (Told{"expanding Music open", "expanded Music open"}));
  EXPECT_GT(rect_of(named("Jazz"), false).bottom, 0);
  EXPECT_EQ(caret(), nullptr);
}

TEST_F(TreeViewTest, ExpandingIsNotifiedAndTheParentMayChangeTheImages) {
  open_browser();
  fill_folders();
  // As the browser does: an open folder for an expanding item, a closed one for a
  // collapsing one.
  answer_notify = [this](HWND, NMHDR& header) -> LRESULT {
    if (header.code != TVN_ITEMEXPANDING) return 0;
    auto& change = reinterpret_cast<NMTREEVIEW&>(header);
    TVITEM images{};
    images.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    images.hItem = change.itemNew.hItem;
    images.iImage = images.iSelectedImage = change.action == TVE_EXPAND ? 0 : 1;
    SendMessageW(tree(), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&images));
    return 0;
  };
  struct Step {
    std::string item;
    UINT code;
    LRESULT answer;
    Told told;
    std::set<std::string> expanded;
  };
  const Step steps[] = {
      {"Storage Card",
       TVE_TOGGLE,
       TRUE,
       {"expanding Storage Card open", "expanded Storage Card open"},
       {"Storage Card"}},
      {"Music",
       TVE_EXPAND,
       TRUE,
       {"expanding Music open", "expanded Music open"},
       {"Storage Card", "Music"}},
      // Already so: nothing to do, nothing told.
      {"Music", TVE_EXPAND, TRUE, {}, {"Storage Card", "Music"}},
      {"My Documents", TVE_COLLAPSE, TRUE, {}, {"Storage Card", "Music"}},
      // A leaf cannot expand.
      {"Jazz", TVE_EXPAND, FALSE, {}, {"Storage Card", "Music"}},
      // A collapse keeps the state of the branch below for the next expansion.
      {"Storage Card",
       TVE_TOGGLE,
       TRUE,
       {"expanding Storage Card close", "expanded Storage Card close"},
       {"Music"}},
      {"Storage Card",
       TVE_EXPAND,
       TRUE,
       {"expanding Storage Card open", "expanded Storage Card open"},
       {"Storage Card", "Music"}},
      {"Music",
       TVE_TOGGLE,
       TRUE,
       {"expanding Music close", "expanded Music close"},
       {"Storage Card"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.item + " " + std::to_string(step.code));
    notifications.clear();
    EXPECT_EQ(expand(named(step.item), step.code), step.answer);
    EXPECT_EQ(told(), step.told);
    EXPECT_EQ(expanded_names(), step.expanded);
  }
  EXPECT_EQ(images_of(named("Storage Card")), (std::pair{0, 0}));
  EXPECT_EQ(images_of(named("Music")), (std::pair{1, 1}));
  EXPECT_EQ(images_of(named("My Documents")), (std::pair{1, 1}));

  // The parent's refusal: told of the expanding only, and nothing changes.
  answer_notify = [](HWND, NMHDR& header) -> LRESULT { return header.code == TVN_ITEMEXPANDING; };
  notifications.clear();
  EXPECT_EQ(expand(named("My Documents"), TVE_TOGGLE), FALSE);
  EXPECT_EQ(told(), (Told{"expanding My Documents open"}));
  EXPECT_FALSE(expanded(named("My Documents")));
  answer_notify = nullptr;

  // Collapsing the branch that holds the caret gives the caret to the collapsed item.
  select(named("Podcasts"));
  notifications.clear();
  EXPECT_EQ(expand(named("Storage Card"), TVE_COLLAPSE), TRUE);
  EXPECT_EQ(told(), (Told{"expanding Storage Card close", "changing Podcasts > Storage Card",
                          "changed Podcasts > Storage Card", "expanded Storage Card close"}));
  EXPECT_EQ(caret(), named("Storage Card"));
}

TEST_F(TreeViewTest, KeysMoveOverTheShownItemsAndOpenAndCloseBranches) {
  struct Case {
    std::string start;  // the item selected first ("": none)
    std::vector<std::string> open;
    std::vector<WPARAM> keys;
    std::string expected;  // the caret after
    std::set<std::string> expanded;
  };
  const Case cases[] = {
      {"", {}, {VK_DOWN}, "Storage Card", {}},
      {"Storage Card", {}, {VK_DOWN}, "My Documents", {}},  // over the hidden children
      {"Storage Card", {}, {VK_UP}, "Storage Card", {}},    // no wrap at the top
      {"My Documents", {}, {VK_DOWN}, "My Documents", {}},  // nor at the bottom
      {"Storage Card", {}, {VK_RIGHT}, "Storage Card", {"Storage Card"}},
      {"Storage Card", {}, {VK_RIGHT, VK_RIGHT}, "Music", {"Storage Card"}},
      {"Storage Card", {}, {VK_RIGHT, VK_DOWN, VK_DOWN}, "Podcasts", {"Storage Card"}},
      {"Storage Card", {}, {VK_RIGHT, VK_LEFT}, "Storage Card", {}},
      {"Storage Card", {}, {VK_LEFT}, "Storage Card", {}},         // a closed top item stays
      {"Podcasts", {}, {VK_RIGHT}, "Podcasts", {"Storage Card"}},  // a leaf stays
      {"Jazz", {}, {VK_LEFT}, "Music", {"Storage Card", "Music"}},
      {"Jazz", {}, {VK_LEFT, VK_LEFT}, "Music", {"Storage Card"}},
      {"Jazz", {}, {VK_LEFT, VK_LEFT, VK_LEFT}, "Storage Card", {"Storage Card"}},
      {"Jazz", {}, {VK_UP, VK_UP}, "Storage Card", {"Storage Card", "Music"}},
      {"Podcasts", {"Music"}, {VK_UP}, "Rock", {"Storage Card", "Music"}},
      {"Rock", {}, {VK_DOWN, VK_DOWN}, "My Documents", {"Storage Card", "Music"}},
      {"Storage Card",
       {"Storage Card", "Music", "My Documents"},
       {VK_END},
       "Sounds",
       {"Storage Card", "Music", "My Documents"}},
      {"Sounds", {}, {VK_HOME}, "Storage Card", {"My Documents"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.start + " then " + std::to_string(row.keys.size()) + " keys");
    open_browser();
    fill_folders();
    if (!row.start.empty()) select(named(row.start));
    for (const std::string& name : row.open) expand(named(name), TVE_EXPAND);
    notifications.clear();
    press(row.keys);
    EXPECT_EQ(name_of(caret()), row.expected);
    EXPECT_EQ(expanded_names(), row.expanded);
    EXPECT_EQ(GetFocus(), tree()) << "the arrows stay with the tree";
    for (const SeenNotification& seen : notifications) {
      if (seen.code == TVN_SELCHANGED) {
        EXPECT_EQ(seen.action, TVC_BYKEYBOARD);
      }
    }
    DestroyWindow(dialog_);
    ImageList_Destroy(images_);
    images_ = nullptr;
  }
}

TEST_F(TreeViewTest, EnterIsTheDialogsAndEachKeyIsToldOnce) {
  open_browser();
  fill_folders();
  select(named("Storage Card"));
  notifications.clear();
  press(VK_RIGHT);
  press(VK_DOWN);
  EXPECT_EQ(told(), (Told{"expanding Storage Card open", "expanded Storage Card open",
                          "changing Storage Card > Music", "changed Storage Card > Music"}));
  notifications.clear();
  press(VK_RETURN);
  EXPECT_EQ(told(), (Told{"command 1"}));
}

TEST_F(TreeViewTest, TapsOnAButtonToggleAndOnALabelSelect) {
  HWND view = open_browser();
  fill_folders();
  SetFocus(item(IDOK));
  int step = indent();
  ASSERT_GT(step, ImageWidth);
  int button_x = step / 2;  // a top-level item's button, with lines at the root

  struct Tap {
    int x;  // -1: the middle of the item's text
    std::string item;
    Told told;
    std::string caret;
    std::set<std::string> expanded;
  };
  const Tap taps[] = {
      {button_x,
       "Storage Card",
       {"click", "expanding Storage Card open", "expanded Storage Card open"},
       "(none)",
       {"Storage Card"}},
      {-1,
       "Podcasts",
       {"click", "changing (none) > Podcasts", "changed (none) > Podcasts"},
       "Podcasts",
       {"Storage Card"}},
      {step + button_x,
       "Music",
       {"click", "expanding Music open", "expanded Music open"},
       "Podcasts",
       {"Storage Card", "Music"}},
      {-1,
       "Jazz",
       {"click", "changing Podcasts > Jazz", "changed Podcasts > Jazz"},
       "Jazz",
       {"Storage Card", "Music"}},
      // Closing the caret's branch by its button hands the caret to the closed item.
      {button_x,
       "Storage Card",
       {"click", "expanding Storage Card close", "changing Jazz > Storage Card",
        "changed Jazz > Storage Card", "expanded Storage Card close"},
       "Storage Card",
       {"Music"}},
  };
  for (const Tap& tap_row : taps) {
    SCOPED_TRACE(tap_row.item + " at " + std::to_string(tap_row.x));
    RECT label = rect_of(named(tap_row.item), true);
    int x = tap_row.x >= 0 ? tap_row.x : (label.left + label.right) / 2;
    notifications.clear();
    tap(view, x, middle_of_row(named(tap_row.item)));
    EXPECT_EQ(told(), tap_row.told);
    EXPECT_EQ(name_of(caret()), tap_row.caret);
    EXPECT_EQ(expanded_names(), tap_row.expanded);
    EXPECT_EQ(GetFocus(), view);
    for (const SeenNotification& seen : notifications) {
      // A label's tap moves the caret by the stylus; a collapse moves it by itself.
      if (seen.code == TVN_SELCHANGED) {
        EXPECT_EQ(seen.action, tap_row.x < 0 ? TVC_BYMOUSE : TVC_UNKNOWN);
      }
    }
  }

  // Below the last row: told of the tap, nothing else.
  RECT client{};
  GetClientRect(view, &client);
  notifications.clear();
  tap(view, 40, client.bottom - 2);
  EXPECT_EQ(told(), (Told{"click"}));
  EXPECT_EQ(caret(), named("Storage Card"));

  // Where a point is, as the tree answers it.
  struct Hit {
    int x;
    std::string item;
    UINT flags;
  };
  expand(named("My Documents"), TVE_EXPAND);
  RECT label = rect_of(named("My Documents"), true);
  const Hit hits[] = {
      {1, "My Documents", TVHT_ONITEMBUTTON},  // the whole step left of the image
      {1, "Sounds", TVHT_ONITEMINDENT},
      {step + button_x, "Sounds", TVHT_ONITEMINDENT},  // a leaf has no button
      {step + ImageWidth / 2, "My Documents", TVHT_ONITEMICON},
      {step + ImageWidth / 2, "My Documents", TVHT_ONITEMICON},
      {static_cast<int>(label.left) + 2, "My Documents", TVHT_ONITEMLABEL},
      {static_cast<int>(label.right) + 2, "My Documents", TVHT_ONITEMRIGHT},
  };
  for (const Hit& hit : hits) {
    TVHITTESTINFO record{{hit.x, middle_of_row(named(hit.item))}, 0, nullptr};
    EXPECT_EQ(SendMessageW(view, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&record)),
              reinterpret_cast<LRESULT>(named(hit.item)));
    EXPECT_EQ(record.flags, hit.flags) << hit.x;
  }

  // Two taps on a label in quick succession (a double tap): the first selects, the second
  // toggles. A machine too slow for the taps to come quickly enough cannot show it.
  expand(named("My Documents"), TVE_COLLAPSE);
  int documents_x = (label.left + label.right) / 2;
  int documents_y = middle_of_row(named("My Documents"));
  notifications.clear();
  DWORD started = GetTickCount();
  tap(view, documents_x, documents_y);
  tap(view, documents_x, documents_y);
  if (GetTickCount() - started > 300) GTEST_SKIP() << "the taps came too slowly for a double tap";
  EXPECT_EQ(told(), (Told{"click", "changing Storage Card > My Documents",
                          "changed Storage Card > My Documents", "click",
                          "expanding My Documents open", "expanded My Documents open"}));
}

TEST_F(TreeViewTest, RowsShowButtonsLinesImagesAndTheSelection) {
  // The picture, with Storage Card expanded and My Documents collapsed:
  //   [-]## Storage Card          button with a minus, red open folder
  //    :  `-## Music              line down from Storage Card, joint to Music
  //    :  `-## Podcasts
  //   [+]## My Documents          button with a plus, blue closed folder
  HWND view = open_browser();
  fill_folders();
  int step = indent();
  expand(named("Storage Card"), TVE_EXPAND);
  TVITEM open{};
  open.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  open.hItem = named("Storage Card");
  open.iImage = 0;
  open.iSelectedImage = 0;
  SendMessageW(view, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&open));
  SetFocus(item(IDOK));
  int card_y = middle_of_row(named("Storage Card"));
  int documents_y = middle_of_row(named("My Documents"));
  int podcasts_y = middle_of_row(named("Podcasts"));
  int middle_x = step / 2;

  // Buttons: a grey frame round a black minus, or a black plus; none for a leaf.
  EXPECT_EQ(pixel(view, middle_x, card_y), Black);
  EXPECT_EQ(pixel(view, middle_x, card_y - 2), White) << "a minus has no upright";
  EXPECT_EQ(pixel(view, middle_x, documents_y), Black);
  EXPECT_EQ(pixel(view, middle_x, documents_y - 2), Black) << "a plus has";
  auto frame = span_of(view, card_y, Grey, 0, step);
  EXPECT_LT(frame.first, middle_x - 2);
  EXPECT_GT(frame.second, middle_x + 2);
  EXPECT_EQ(pixel(view, frame.first, card_y - 2), Grey) << "the frame's left side";
  EXPECT_EQ(
      count_of(view, RECT{step + 1, podcasts_y - 3, step + step / 2 - 1, podcasts_y + 4}, Black), 0)
      << "no button for a leaf";

  // Lines: dotted, from Storage Card's button down past its children to My Documents,
  // and across to each child's image.
  RECT down{middle_x, card_y + 6, middle_x + 1, documents_y - 6};
  int dots = count_of(view, down, Grey);
  EXPECT_GT(dots, (down.bottom - down.top) / 3);
  EXPECT_LT(dots, down.bottom - down.top) << "dotted, not solid";
  RECT across{step + step / 2 + 1, podcasts_y, 2 * step, podcasts_y + 1};
  EXPECT_GT(count_of(view, across, Grey), 0);
  EXPECT_EQ(count_of(view, RECT{middle_x, documents_y + 6, middle_x + 1, documents_y + 12}, Grey),
            0)
      << "no line below the last item";

  // Images through their masks: the open folder (red) for Storage Card, the closed one
  // (blue) for My Documents, the green border not drawn.
  int image_x = step;
  EXPECT_EQ(pixel(view, image_x + ImageWidth / 2, card_y), ImageColours[0]);
  EXPECT_EQ(pixel(view, image_x + ImageWidth / 2, documents_y), ImageColours[1]);
  EXPECT_EQ(count_of(view,
                     RECT{image_x, card_y - ImageHeight / 2 - 1, image_x + ImageWidth,
                          card_y + ImageHeight / 2 + 2},
                     Green),
            0);

  // The selection: its selected image, its text highlighted in grey without the focus
  // (show-selection-always), dark blue with it, and nothing without either.
  TVITEM images{};
  images.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  images.hItem = named("Podcasts");
  images.iImage = 1;
  images.iSelectedImage = 0;
  SendMessageW(view, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&images));
  EXPECT_EQ(pixel(view, 2 * step + ImageWidth / 2, podcasts_y), ImageColours[1]);
  select(named("Podcasts"));
  RECT label = rect_of(named("Podcasts"), true);
  EXPECT_EQ(pixel(view, 2 * step + ImageWidth / 2, podcasts_y), ImageColours[0]);
  EXPECT_EQ(pixel(view, label.left + 1, podcasts_y), InactiveColour);
  EXPECT_EQ(pixel(view, label.right + 2, podcasts_y), White) << "the text alone";
  SetFocus(view);
  EXPECT_EQ(pixel(view, label.left + 1, podcasts_y), SelectedColour);
  SetFocus(item(IDOK));
  SetWindowLongW(view, GWL_STYLE, GetWindowLongW(view, GWL_STYLE) & ~TVS_SHOWSELALWAYS);
  InvalidateRect(view, nullptr, FALSE);
  EXPECT_EQ(pixel(view, label.left + 1, podcasts_y), White);

  // Without lines at the root the top-level items start at the left edge, without
  // buttons; without lines, no dots.
  SetWindowLongW(view, GWL_STYLE, GetWindowLongW(view, GWL_STYLE) & ~TVS_LINESATROOT);
  InvalidateRect(view, nullptr, FALSE);
  EXPECT_EQ(pixel(view, ImageWidth / 2, card_y), ImageColours[0]);
  SetWindowLongW(view, GWL_STYLE, GetWindowLongW(view, GWL_STYLE) & ~TVS_HASLINES);
  InvalidateRect(view, nullptr, FALSE);
  RECT podcasts = rect_of(named("Podcasts"), false);
  EXPECT_EQ(count_of(view, RECT{0, podcasts.top, 2 * step, podcasts.bottom}, Grey), 0);
}

TEST_F(TreeViewTest, TheCaretStaysInViewWhenTheRowsDoNotFit) {
  HWND view = open_browser();
  std::vector<HTREEITEM> rows;
  for (int index = 0; index < 20; ++index) {
    rows.push_back(insert(TVI_ROOT, u"folder " + std::u16string(1, u'a' + index)));
  }
  SetFocus(view);
  RECT first = rect_of(rows[0], false);
  int height = first.bottom - first.top;
  ASSERT_GE(height, ImageHeight);
  RECT client{};
  GetClientRect(view, &client);
  int visible = client.bottom / height;
  ASSERT_LT(visible, 20) << "the test wants a tree that does not show every row";
  EXPECT_EQ(SendMessageW(view, TVM_GETVISIBLECOUNT, 0, 0), visible);
  // The bar at the right edge, its thumb at the top.
  EXPECT_EQ(pixel(view, client.right - 4, 1), Grey);
  EXPECT_NE(pixel(view, client.right - 4, client.bottom - 2), Grey);

  select(rows[0]);
  press(std::vector<WPARAM>(19, VK_DOWN));
  EXPECT_EQ(caret(), rows[19]);
  RECT last = rect_of(rows[19], false);
  EXPECT_EQ(last.top, (visible - 1) * height) << "the caret on the bottom row";
  EXPECT_EQ(next(nullptr, TVGN_FIRSTVISIBLE), rows[20 - visible]);
  EXPECT_EQ(pixel(view, client.right - 4, client.bottom - 2), Grey);
  EXPECT_EQ(pixel(view, rect_of(rows[19], true).left + 1, (last.top + last.bottom) / 2),
            SelectedColour);
  // A shorter view keeps the caret on its bottom row.
  RECT frame{};
  GetWindowRect(view, &frame);
  int frame_width = frame.right - frame.left;
  int frame_height = frame.bottom - frame.top;
  SetWindowPos(view, nullptr, 0, 0, frame_width, frame_height / 2, SWP_NOMOVE | SWP_NOZORDER);
  RECT shorter{};
  GetClientRect(view, &shorter);
  last = rect_of(rows[19], false);
  EXPECT_EQ(last.top, (shorter.bottom / height - 1) * height);
  SetWindowPos(view, nullptr, 0, 0, frame_width, frame_height, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(rect_of(rows[19], false).top, (visible - 1) * height) << "the rows fill the view";

  press(VK_HOME);
  EXPECT_EQ(next(nullptr, TVGN_FIRSTVISIBLE), rows[0]);
  // Selecting by message scrolls too; deleting rows keeps the view filled.
  select(rows[15]);
  RECT shown = rect_of(rows[15], false);
  EXPECT_GE(shown.top, 0);
  EXPECT_LE(shown.bottom, client.bottom);
  for (int index = 19; index >= 10; --index) {
    SendMessageW(view, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(rows[index]));
  }
  EXPECT_EQ(next(nullptr, TVGN_FIRSTVISIBLE), rows[std::max(0, 10 - visible)]);

  // A tap on the bar below its thumb pages down.
  press(VK_HOME);
  tap(view, client.right - 3, client.bottom - 2);
  EXPECT_NE(next(nullptr, TVGN_FIRSTVISIBLE), rows[0]);
}

TEST_F(TreeViewTest, DeletingTheCaretsItemMovesTheCaretToANeighbour) {
  struct Case {
    std::string caret;
    std::string deleted;
    std::string expected;
  };
  const Case cases[] = {
      {"Music", "Music", "Podcasts"},            // the next sibling
      {"Podcasts", "Podcasts", "Music"},         // else the previous one
      {"Sounds", "Sounds", "My Documents"},      // else the parent
      {"Jazz", "Storage Card", "My Documents"},  // the caret inside a deleted branch
      {"Jazz", "Rock", "Jazz"},                  // another item: the caret stays
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.deleted);
    open_browser();
    fill_folders();
    select(named(row.caret));
    notifications.clear();
    EXPECT_EQ(SendMessageW(tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(named(row.deleted))),
              TRUE);
    EXPECT_EQ(name_of(caret()), row.expected);
    if (row.caret != row.expected) {
      // The parent hears of a move between two items that both exist.
      EXPECT_EQ(told(), (Told{"changing " + row.caret + " > " + row.expected,
                              "changed " + row.caret + " > " + row.expected}));
    }
    DestroyWindow(dialog_);
    ImageList_Destroy(images_);
    images_ = nullptr;
  }
}

TEST_F(TreeViewTest, AParentThatDeletesItemsWhileItIsToldLeavesASoundTree) {
  struct Case {
    std::string what;
    UINT told_code;        // the notification during which the parent deletes
    std::string deleted;   // "": every item
    std::string selected;  // selected before ("": none)
    std::function<LRESULT()> operation;
    LRESULT answer;
  };
  auto select_podcasts = [this] { return select(named("Podcasts")); };
  auto toggle_card = [this] { return expand(named("Storage Card"), TVE_TOGGLE); };
  const Case cases[] = {
      {"the item expanding", TVN_ITEMEXPANDING, "Storage Card", "", toggle_card, FALSE},
      {"everything, while expanding", TVN_ITEMEXPANDING, "", "", toggle_card, FALSE},
      {"the new caret", TVN_SELCHANGING, "Podcasts", "My Documents", select_podcasts, FALSE},
      {"the old caret", TVN_SELCHANGING, "My Documents", "My Documents", select_podcasts, TRUE},
      {"everything, once selected", TVN_SELCHANGED, "", "", select_podcasts, TRUE},
      {"the collapsing branch's caret", TVN_SELCHANGING, "Podcasts", "Podcasts", toggle_card, TRUE},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    open_browser();
    fill_folders();
    if (!row.selected.empty()) select(named(row.selected));
    bool deleted = false;
    answer_notify = [&](HWND, NMHDR& header) -> LRESULT {
      if (header.code != row.told_code || deleted) return 0;
      deleted = true;
      HTREEITEM victim = row.deleted.empty() ? TVI_ROOT : named(row.deleted);
      SendMessageW(tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(victim));
      return 0;
    };
    EXPECT_EQ(row.operation(), row.answer);
    answer_notify = nullptr;
    EXPECT_TRUE(deleted);
    // What is left answers, paints and takes keys.
    HTREEITEM now = caret();
    EXPECT_NE(now == nullptr ? "" : text_of(now), "(refused)") << "the caret is a live item";
    press({VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP});
    paint();
    int count = 0;
    for (HTREEITEM item = next(nullptr, TVGN_ROOT); item != nullptr;
         item = next(item, TVGN_NEXTVISIBLE)) {
      ++count;
    }
    EXPECT_LE(count, static_cast<int>(SendMessageW(tree(), TVM_GETCOUNT, 0, 0)));
    DestroyWindow(dialog_);
    ImageList_Destroy(images_);
    images_ = nullptr;
  }
}

}  // namespace
}  // namespace corv::testing
