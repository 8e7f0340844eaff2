// The sound chooser on the headless screen: the files of a test device's documents folder
// and storage card, sorted by name with the icon of where each is, and the keys and taps
// that pick one or go back.
#include "app/dialogs/sound_chooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/dialog_steps_fixture.h"
#include "app/resources/program_resources.h"
#include "app/sound/play_list.h"
#include "base/unicode.h"
#include "corv/controls.h"
#include "corv/gdi.h"
#include "corv/text.h"
#include "display/screen.h"
#include "support/device_log_reader.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kListId = 1089;

// One row of the list as the list view holds it.
struct Row {
  std::u16string text;
  int image;
  std::u16string path;  // of the scan entry that is the item's data
  bool operator==(const Row&) const = default;
};

HWND Chooser() { return OpenDialog(); }

HWND List() { return Chooser() == nullptr ? nullptr : GetDlgItem(Chooser(), kListId); }

std::vector<Row> Rows() {
  std::vector<Row> rows;
  HWND list = List();
  int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    WCHAR text[MAX_PATH] = {};
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = index;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    auto* entry = reinterpret_cast<PlayListEntry*>(item.lParam);
    rows.push_back({text, item.iImage, entry != nullptr ? entry->Path : u"(none)"});
  }
  return rows;
}

std::string Describe(const std::vector<Row>& rows) {
  std::string text;
  for (const Row& row : rows) {
    text +=
        "\n  " + to_utf8(row.text) + " [" + std::to_string(row.image) + "] " + to_utf8(row.path);
  }
  return text;
}

void Tap(int x, int y) {
  display::stylus_event(x, y, display::StylusPhase::down);
  display::stylus_event(x, y, display::StylusPhase::up);
}

class SoundChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.set_property("message_boxes", "log");
    device_.set_property("screen_width", "240");
    device_.set_property("screen_height", "320");
    display::resize_screen(240, 320);
    RegisterProgramResources();
    ChooserWantsPlayLists = 0;
    lstrcpynW(ChosenSoundPath, u"(before)", MAX_PATH);
  }

  // Opens the chooser and runs the steps inside it, one after another; a step that answers
  // false is tried again a little later. The chooser's result.
  INT_PTR run(std::vector<DialogStep> steps) {
    return steps_.run(std::move(steps), [] { return OpenSoundChooser(nullptr); });
  }

  fs::path documents() const { return device_.root() / "My Documents"; }
  fs::path add_card(const std::string& name) {
    fs::path folder = device_.folder() / ("card " + name);
    fs::create_directories(folder);
    device_.set_property("card." + name, folder.string());
    return folder;
  }

  TestDevice device_;
  DialogSteps steps_;
};

// A step that waits for the chooser to be shown with its list filled, then keeps its rows.
DialogStep ReadRows(std::vector<Row>& rows) {
  return [&rows] {
    if (List() == nullptr || !IsWindowVisible(Chooser())) return false;
    rows = Rows();
    return true;
  };
}

int SelectionMark() { return static_cast<int>(SendMessageW(List(), LVM_GETSELECTIONMARK, 0, 0)); }

TEST_F(SoundChooserTest, ListsTheTestdataTreeOfTheDeviceAndACardSortedWithTheirIcons) {
  CORV_REQUIRE_TESTDATA();
  fs::path card = add_card("Storage Card");
  fs::create_directories(documents() / "Music");
  fs::copy(testdata_folder() / "mp3", documents() / "Music" / "mp3");
  fs::copy(testdata_folder() / "ogg", card / "ogg");
  // A name on both, to be told apart by the icon and handed back with its own path.
  fs::copy_file(testdata_folder() / "wav" / "tinytag-16bit_pcm.wav", documents() / "Alarm.wav");
  fs::copy_file(testdata_folder() / "wav" / "tinytag-16bit_pcm.wav", card / "Alarm.wav");

  std::vector<Row> expected;
  auto add = [&](const fs::path& folder, const std::u16string& device_folder, int image) {
    for (const auto& item : fs::directory_iterator(folder)) {
      std::u16string name = to_utf16(item.path().filename().string());
      if (item.is_regular_file() && IsPlayableFile(name.c_str())) {
        expected.push_back({name, image, device_folder + name});
      }
    }
  };
  add(documents() / "Music" / "mp3", u"\\My Documents\\Music\\mp3\\", 0);
  add(card / "ogg", u"\\Storage Card\\ogg\\", 1);
  expected.push_back({u"Alarm.wav", 0, u"\\My Documents\\Alarm.wav"});
  expected.push_back({u"Alarm.wav", 1, u"\\Storage Card\\Alarm.wav"});
  // The list view sorts by text without regard to case; equal texts keep the scan's order,
  // the documents folder first.
  std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
    return lstrcmpiW(a.text.c_str(), b.text.c_str()) < 0;
  });

  std::vector<Row> rows;
  int first_selected = -1;
  INT_PTR result = run({ReadRows(rows),
                        [&] {
                          first_selected = SelectionMark();
                          return true;
                        },
                        Key(VK_DOWN), Key(VK_RETURN)});
  EXPECT_EQ(rows, expected) << Describe(rows);
  EXPECT_EQ(first_selected, 0);
  // Down selected the second row; Enter chose it.
  EXPECT_EQ(result, 1);
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(std::u16string(ChosenSoundPath), expected[1].path);
  EXPECT_EQ(expected[0].path, u"\\My Documents\\Alarm.wav");
  EXPECT_EQ(expected[1].path, u"\\Storage Card\\Alarm.wav");
}

// Pixels of a list row's icon: the alarm clock's red marks the device, the card's blue a
// card. Only the icon's columns are looked at, left of the text.
struct RowColours {
  bool red = false;
  bool blue = false;
};

RowColours ColoursOfRow(HWND list, int top, int bottom) {
  RowColours found;
  HDC context = GetDC(list);
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < 20; ++x) {
      COLORREF colour = GetPixel(context, x, y);
      int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
      if (r > 120 && g < 60 && b < 60) found.red = true;
      if (b > 100 && r < 80 && g < 110) found.blue = true;
    }
  }
  ReleaseDC(list, context);
  return found;
}

// The height of the list's rows: the first row is selected, and its highlight spans the
// whole row's width and height; 0 when the list shows no highlight.
int RowHeight() {
  UpdateWindow(List());
  RECT client{};
  GetClientRect(List(), &client);
  HDC context = GetDC(List());
  int x = client.right - 12;
  COLORREF highlight = GetPixel(context, x, 1);
  int height = 0;
  for (int y = 1; y < client.bottom; ++y) {
    if (GetPixel(context, x, y) != highlight) {
      height = y;
      break;
    }
  }
  ReleaseDC(List(), context);
  return highlight == RGB(255, 255, 255) ? 0 : height;
}

TEST_F(SoundChooserTest, EachRowShowsTheIconOfWhereItsFileIs) {
  Touch(documents() / "a on device.mp3");
  fs::path card = add_card("SD");
  Touch(card / "b on card.ogg");
  Touch(documents() / "c on device.wav");

  RowColours rows[3];
  int height = 0;
  INT_PTR result = run({[&] {
                          if (List() == nullptr || !IsWindowVisible(Chooser())) return false;
                          height = RowHeight();
                          if (height == 0) return true;
                          for (int index = 0; index < 3; ++index) {
                            rows[index] =
                                ColoursOfRow(List(), index * height, (index + 1) * height);
                          }
                          return true;
                        },
                        Key(VK_ESCAPE)});
  EXPECT_EQ(result, 2);
  ASSERT_GT(height, 0);
  // The first row is highlighted (its blue is the selection's), so only its red counts.
  EXPECT_TRUE(rows[0].red);
  EXPECT_TRUE(rows[1].blue && !rows[1].red);
  EXPECT_TRUE(rows[2].red && !rows[2].blue);
}

TEST_F(SoundChooserTest, PlayListModeListsOnlyAsxFilesAndTheLeftKeyChooses) {
  CORV_REQUIRE_TESTDATA();
  fs::path card = add_card("Storage Card");
  fs::copy(testdata_folder() / "asx", card / "lists");
  Touch(documents() / "song.mp3");
  ChooserWantsPlayLists = 1;

  std::vector<Row> rows;
  INT_PTR result = run({ReadRows(rows), Key(VK_F1)});
  std::vector<std::u16string> texts;
  for (const Row& row : rows) {
    texts.push_back(row.text);
    EXPECT_EQ(row.image, 1);
  }
  std::vector<std::u16string> expected;
  for (const auto& item : fs::directory_iterator(testdata_folder() / "asx")) {
    if (item.path().extension() == ".asx")
      expected.push_back(to_utf16(item.path().filename().string()));
  }
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
  EXPECT_EQ(texts, expected) << Describe(rows);
  EXPECT_EQ(result, 1);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(std::u16string(ChosenSoundPath), u"\\Storage Card\\lists\\" + expected[0]);
}

TEST_F(SoundChooserTest, BackAndTheRightKeyCancelAndLeaveTheChosenPathAlone) {
  Touch(documents() / "a.mp3");
  for (WPARAM key : {VK_ESCAPE, VK_F2}) {
    SCOPED_TRACE(key);
    std::vector<Row> rows;
    EXPECT_EQ(run({ReadRows(rows), Key(key)}), 2);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::u16string(ChosenSoundPath), u"(before)");
    EXPECT_EQ(Chooser(), nullptr);
  }
}

// The scan runs before the dialog shows anything: the wait cursor is on meanwhile, and the
// cursor from before is back by the time the list is shown.
TEST_F(SoundChooserTest, ShowsTheWaitCursorDuringTheScanAndRestoresTheOneBefore) {
  Touch(documents() / "a.mp3");
  HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  std::vector<Row> rows;
  HCURSOR while_shown = nullptr;
  EXPECT_EQ(run({ReadRows(rows),
                 [&] {
                   while_shown = GetCursor();
                   return true;
                 },
                 Key(VK_ESCAPE)}),
            2);
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_EQ(while_shown, LoadCursorW(nullptr, IDC_ARROW));
  std::vector<std::string> changes;
  for (const std::string& line : log_lines("display.cursor")) {
    changes.push_back(json_field(line, "cursor"));
  }
  EXPECT_EQ(changes, (std::vector<std::string>{"arrow", "wait", "arrow"}));
  SetCursor(before);
}

TEST_F(SoundChooserTest, WithNothingFoundChoosingDoesNothingAndOnlyCancelEnds) {
  std::vector<Row> rows;
  bool still_open = false;
  INT_PTR result = run({ReadRows(rows), Key(VK_F1), Key(VK_RETURN),
                        [&] {
                          still_open = Chooser() != nullptr;
                          return true;
                        },
                        Key(VK_F2)});
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(still_open);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(std::u16string(ChosenSoundPath), u"(before)");
}

// A tap selects a row; a tap on the left soft key chooses it. Taps reach the windows through
// the message loop, so each is looked at in the step after it.
TEST_F(SoundChooserTest, TapsPickARowAndTheChooseKey) {
  Touch(documents() / "a.mp3");
  Touch(documents() / "b.mp3");
  Touch(documents() / "c.mp3");
  int mark_after_tap = -1;
  INT_PTR result = run({[&] {
                          if (List() == nullptr || !IsWindowVisible(Chooser())) return false;
                          int height = RowHeight();
                          RECT window{};
                          GetWindowRect(List(), &window);
                          Tap(window.left + 60, window.top + 2 * height + height / 2);
                          return true;
                        },
                        [&] {
                          mark_after_tap = SelectionMark();
                          // The left soft key: the left half of the screen's bottom bar, as
                          // the screen shows it.
                          display::present_now();
                          Tap(40, 320 - 8);
                          return true;
                        }});
  EXPECT_EQ(mark_after_tap, 2);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(std::u16string(ChosenSoundPath), u"\\My Documents\\c.mp3");
}

}  // namespace
}  // namespace corv::testing
