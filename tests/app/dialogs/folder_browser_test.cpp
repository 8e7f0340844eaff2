// The folder browser on the headless screen: the tree of a test device's music folders,
// the "Выбрать" key that waits for a selection, the path built from the selected item and
// those above it, the folder images that follow expansion, and the ways out.
#include "app/dialogs/folder_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dialogs/dialog_steps_fixture.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/program_resources.h"
#include "app/sound/play_list.h"
#include "base/unicode.h"
#include "corv/controls.h"
#include "corv/gdi.h"
#include "corv/shell_ui.h"
#include "corv/text.h"
#include "display/screen.h"
#include "support/device_log_reader.h"
#include "support/test_device.h"
#include "window/menu_system.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kTreeId = 1055;
constexpr UINT kChoose = 1046;

HWND Browser() { return OpenDialog(); }
HWND Tree() { return Browser() == nullptr ? nullptr : GetDlgItem(Browser(), kTreeId); }

HTREEITEM Next(HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(Tree(), TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

struct ItemInfo {
  std::string text;
  int image = -1;
  int selectedImage = -1;
  bool expanded = false;
};

ItemInfo Info(HTREEITEM item) {
  WCHAR text[MAX_PATH] = {};
  TVITEMW read{};
  read.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
  read.hItem = item;
  read.pszText = text;
  read.cchTextMax = MAX_PATH;
  read.stateMask = TVIS_EXPANDED;
  SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
  return {to_utf8(text), read.iImage, read.iSelectedImage, (read.state & TVIS_EXPANDED) != 0};
}

// The items from first on, as text with the image after each: "Music[1]{Jazz[1]}".
std::string Describe(HTREEITEM first) {
  std::string text;
  for (HTREEITEM item = first; item != nullptr; item = Next(item, TVGN_NEXT)) {
    ItemInfo info = Info(item);
    if (!text.empty()) text += " ";
    text += info.text + "[" + std::to_string(info.image) + "]";
    if (info.selectedImage != info.image)
      text += "(selected " + std::to_string(info.selectedImage) + ")";
    HTREEITEM child = Next(item, TVGN_CHILD);
    if (child != nullptr) text += "{" + Describe(child) + "}";
  }
  return text;
}
std::string Items() { return Describe(Next(nullptr, TVGN_ROOT)); }

// The item at a path of texts from the top level, "Storage Card/Music/Jazz"; null if none.
HTREEITEM Find(const std::string& path) {
  HTREEITEM level = Next(nullptr, TVGN_ROOT);
  HTREEITEM found = nullptr;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    found = nullptr;
    for (HTREEITEM item = level; item != nullptr; item = Next(item, TVGN_NEXT)) {
      if (Info(item).text == name) found = item;
    }
    if (found == nullptr) return nullptr;
    level = Next(found, TVGN_CHILD);
    start = end + 1;
  }
  return found;
}

bool ChooseEnabled() {
  corv::menus::MenuBar* bar = corv::menus::menu_bar_of_parent(Browser());
  return bar != nullptr && SendMessageW(bar->window, TB_ISBUTTONENABLED, kChoose, 0) != 0;
}

// A step that waits until the browser is shown with its tree filled.
bool Shown() { return Tree() != nullptr && IsWindowVisible(Browser()); }

DialogStep Select(const std::string& path) {
  return [path] {
    HTREEITEM item = Find(path);
    EXPECT_NE(item, nullptr) << path;
    SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    return true;
  };
}

class FolderBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.set_property("message_boxes", "log");
    screen(240, 320);
    RegisterProgramResources();
    lstrcpynW(ChosenFolderPath, u"(before)", MAX_PATH);
  }

  void screen(int width, int height) {
    device_.set_property("screen_width", std::to_string(width));
    device_.set_property("screen_height", std::to_string(height));
    display::resize_screen(width, height);
  }

  // Opens the browser on the template and runs the steps inside it from the moment it is
  // shown; the browser's result.
  INT_PTR run(std::vector<DialogStep> steps, WORD templateId = DialogFolderBrowserPortrait) {
    steps.insert(steps.begin(), Shown);
    INT_PTR result =
        steps_.run(std::move(steps), [=] { return OpenFolderBrowser(nullptr, templateId); });
    EXPECT_EQ(Browser(), nullptr);
    return result;
  }

  fs::path documents() const { return device_.root() / "My Documents"; }
  fs::path add_card(const std::string& name) {
    fs::path folder = device_.folder() / ("card " + name);
    fs::create_directories(folder);
    device_.set_property("card." + name, folder.string());
    return folder;
  }
  // The documents folder and a card, each with folders of music, one of them named like
  // the documents folder.
  void add_music() {
    Touch(documents() / "Talk" / "news.mp3");
    fs::path card = add_card("Storage Card");
    Touch(card / "Music" / "Jazz" / "take five.ogg");
    Touch(card / "Music" / "blues" / "river.wav");
    Touch(card / "My Documents" / "memo.mp3");
  }

  TestDevice device_;
  DialogSteps steps_;
};

TEST_F(FolderBrowserTest, ShowsTheFoldersClosedAndChoosesOnlyOnceOneIsSelected) {
  add_music();
  std::string items;
  bool enabledAtFirst = true;
  bool openAfterChoose = false;
  bool enabledAfterSelect = false;
  INT_PTR result = run({Check([&] {
                          items = Items();
                          enabledAtFirst = ChooseEnabled();
                        }),
                        Key(VK_F1), Check([&] { openAfterChoose = Browser() != nullptr; }),
                        Select("Storage Card/Music/Jazz"),
                        Check([&] { enabledAfterSelect = ChooseEnabled(); }), Key(VK_F1)});
  EXPECT_EQ(items,
            "My Documents[1]{Talk[1]} "
            "Storage Card[1]{Music[1]{blues[1] Jazz[1]} My Documents[1]}");
  EXPECT_FALSE(enabledAtFirst);
  EXPECT_TRUE(openAfterChoose) << "\"Выбрать\" chose with nothing selected";
  EXPECT_TRUE(enabledAfterSelect);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(std::u16string(ChosenFolderPath), u"\\Storage Card\\Music\\Jazz");
}

// The path is the selected item's text after those of the items above it, whichever way
// the item was selected; the last selection counts.
TEST_F(FolderBrowserTest, TheChosenPathIsBuiltFromTheItemAndItsParents) {
  add_music();
  struct Case {
    const char* item;
    const char16_t* path;
  };
  const Case kCases[] = {
      {"Storage Card/Music", u"\\Storage Card\\Music"},
      {"Storage Card/My Documents", u"\\Storage Card\\My Documents"},
      {"My Documents", u"\\My Documents"},
      {"My Documents/Talk", u"\\My Documents\\Talk"},
  };
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.item);
    EXPECT_EQ(run({Select("Storage Card/Music/blues"), Select(row.item), Key(VK_F1)}), 1);
    EXPECT_EQ(std::u16string(ChosenFolderPath), row.path);
  }
  // The sleep list of a chosen folder holds the files of the folders below it too.
  PlayListEntry* list = BuildSleepList(SleepPathFolder, u"\\Storage Card\\Music");
  std::vector<std::u16string> paths;
  for (PlayListEntry* entry = list; entry != nullptr; entry = entry->Next)
    paths.push_back(entry->Path);
  PlayListFree(list);
  EXPECT_EQ(paths, (std::vector<std::u16string>{u"\\Storage Card\\Music\\blues\\river.wav",
                                                u"\\Storage Card\\Music\\Jazz\\take five.ogg"}));
}

// The keys of the tree select from the top; the action key (Enter) opens and closes the
// selected branch, and the tree's own arrows do too: open branches show the open folder.
TEST_F(FolderBrowserTest, ExpandingABranchShowsItsFolderOpen) {
  add_music();
  std::vector<std::string> seen;
  auto note = [&](const std::string& path) {
    return Check([&seen, path] {
      ItemInfo info = Info(Find(path));
      seen.push_back(info.text + (info.expanded ? " open " : " closed ") +
                     std::to_string(info.image) + "/" + std::to_string(info.selectedImage) + " " +
                     to_utf8(ChosenFolderPath));
    });
  };
  INT_PTR result = run({Key(VK_DOWN), Key(VK_DOWN), note("Storage Card"), Key(VK_RETURN),
                        note("Storage Card"), Key(VK_DOWN), Key(VK_RIGHT),
                        note("Storage Card/Music"), Key(VK_LEFT), note("Storage Card/Music"),
                        Key(VK_UP), Key(VK_RETURN), note("Storage Card"), Key(VK_F2)});
  const std::vector<std::string> kExpected = {
      "Storage Card closed 1/1 \\Storage Card", "Storage Card open 0/0 \\Storage Card",
      "Music open 0/0 \\Storage Card\\Music",   "Music closed 1/1 \\Storage Card\\Music",
      "Storage Card closed 1/1 \\Storage Card",
  };
  EXPECT_EQ(seen, kExpected);
  EXPECT_EQ(result, 2);
}

TEST_F(FolderBrowserTest, TheRightKeyAndBackCancel) {
  add_music();
  for (WPARAM key : {VK_F2, VK_ESCAPE}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(run({Select("My Documents"), Key(key)}), 2);
  }
}

TEST_F(FolderBrowserTest, WithNoMusicTheTreeIsEmptyAndOnlyCancelEnds) {
  Touch(documents() / "Lists" / "night.asx");
  Touch(add_card("Storage Card") / "Other" / "song.wma");
  std::string items = "(unread)";
  bool enabled = true;
  bool stillOpen = false;
  INT_PTR result = run({Check([&] {
                          items = Items();
                          enabled = ChooseEnabled();
                        }),
                        Key(VK_DOWN), Key(VK_RETURN), Key(VK_F1),
                        Check([&] { stillOpen = Browser() != nullptr; }), Key(VK_F2)});
  EXPECT_EQ(items, "");
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(std::u16string(ChosenFolderPath), u"");
}

// The scan runs before the dialog shows anything: the wait cursor is on meanwhile, and the
// cursor from before is back by the time the tree is shown.
TEST_F(FolderBrowserTest, ShowsTheWaitCursorDuringTheScanAndRestoresTheOneBefore) {
  add_music();
  HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  HCURSOR whileShown = nullptr;
  EXPECT_EQ(run({Check([&] { whileShown = GetCursor(); }), Key(VK_F2)}), 2);
  EXPECT_EQ(whileShown, LoadCursorW(nullptr, IDC_ARROW));
  std::vector<std::string> changes;
  for (const std::string& line : log_lines("display.cursor")) {
    changes.push_back(json_field(line, "cursor"));
  }
  EXPECT_EQ(changes, (std::vector<std::string>{"arrow", "wait", "arrow"}));
  SetCursor(before);
}

// The item's text in the tree's pixels; empty when it is hidden.
RECT TextRect(HTREEITEM item) {
  RECT text{};
  std::memcpy(&text, &item, sizeof item);
  if (!SendMessageW(Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text))) return RECT{};
  return text;
}

void Tap(int x, int y) {
  display::stylus_event(x, y, display::StylusPhase::down);
  display::stylus_event(x, y, display::StylusPhase::up);
}

// A tap on an item's text selects it; one on the left soft key chooses. Taps reach the
// windows through the message loop, so each is looked at in the step after it.
TEST_F(FolderBrowserTest, TapsPickAFolderAndTheChooseKey) {
  add_music();
  std::u16string afterTap;
  INT_PTR result = run({[] {
                          RECT text = TextRect(Find("Storage Card"));
                          RECT window{};
                          GetWindowRect(Tree(), &window);
                          Tap(window.left + (text.left + text.right) / 2,
                              window.top + (text.top + text.bottom) / 2);
                          return true;
                        },
                        Check([&] {
                          afterTap = ChosenFolderPath;
                          // The left half of the screen's bottom bar, as the screen shows it.
                          display::present_now();
                          Tap(40, 320 - 8);
                        })});
  EXPECT_EQ(afterTap, u"\\Storage Card");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(std::u16string(ChosenFolderPath), u"\\Storage Card");
}

// What the icon left of an item's text shows: the open folder's back, the folders' manila,
// and the image list's transparent green, which must never reach the screen.
struct IconColours {
  bool openBack = false;
  bool manila = false;
  bool green = false;
};

IconColours ColoursOfIcon(HTREEITEM item) {
  IconColours found;
  RECT text = TextRect(item);
  UpdateWindow(Tree());
  HDC context = GetDC(Tree());
  for (int y = text.top; y < text.bottom; ++y) {
    for (int x = std::max(0, static_cast<int>(text.left) - 20); x < text.left; ++x) {
      COLORREF colour = GetPixel(context, x, y);
      if (colour == RGB(0xC8, 0x96, 0x30)) found.openBack = true;
      if (colour == RGB(0xF7, 0xD3, 0x5C)) found.manila = true;
      if (colour == RGB(0, 255, 0)) found.green = true;
    }
  }
  ReleaseDC(Tree(), context);
  return found;
}

TEST_F(FolderBrowserTest, AnOpenBranchIsDrawnWithTheOpenFolderOnTheTreesWhite) {
  add_music();
  IconColours closed, open, child;
  INT_PTR result = run({Select("Storage Card"), Key(VK_RETURN), Check([&] {
                          closed = ColoursOfIcon(Find("My Documents"));
                          open = ColoursOfIcon(Find("Storage Card"));
                          child = ColoursOfIcon(Find("Storage Card/Music"));
                        }),
                        Key(VK_F2)});
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(closed.manila && !closed.openBack && !closed.green);
  EXPECT_TRUE(open.manila && open.openBack && !open.green);
  EXPECT_TRUE(child.manila && !child.openBack && !child.green);
}

}  // namespace
}  // namespace corv::testing
