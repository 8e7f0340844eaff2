// The sound chooser's scan over the documents folder and the storage cards: which files it
// finds, in what order, and which it marks as on a card.
#include "app/dialogs/sound_chooser_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/dialog_steps_fixture.h"
#include "app/sound/play_list.h"
#include "base/unicode.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

struct Found {
  std::u16string path;
  int onCard;
  bool operator==(const Found&) const = default;
};

std::vector<Found> Scan(bool wantPlayLists) {
  std::vector<Found> found;
  PlayListEntry* list = ScanForSounds(nullptr, wantPlayLists);
  for (PlayListEntry* entry = list; entry != nullptr; entry = entry->Next) {
    found.push_back({entry->Path, entry->OnCard});
  }
  PlayListFree(list);
  return found;
}

std::string Describe(const std::vector<Found>& found) {
  std::string text;
  for (const Found& item : found)
    text += "\n  " + to_utf8(item.path) + " " + std::to_string(item.onCard);
  return text;
}

class SoundChooserScanTest : public ::testing::Test {
 protected:
  fs::path documents() const { return device_.root() / "My Documents"; }
  // A storage card's host folder, named in device.conf.
  fs::path add_card(const std::string& name) {
    fs::path folder = device_.folder() / ("card-" + std::to_string(++cards_));
    fs::create_directories(folder);
    device_.set_property("card." + name, folder.string());
    return folder;
  }

  TestDevice device_;
  int cards_ = 0;
};

TEST_F(SoundChooserScanTest, FindsTheDocumentsFolderFirstThenEachCardMarkingTheCards) {
  Touch(documents() / "b.mp3");
  Touch(documents() / "Music" / "x.MP3");
  Touch(documents() / "notes.txt");
  fs::path card = add_card("Storage Card");
  Touch(card / "Music" / "x.MP3");
  Touch(card / "a.Wav");
  Touch(card / "list.asx");
  fs::path second = add_card("SD2");
  Touch(second / "z.ogg");

  std::vector<Found> found = Scan(false);
  // One queue for all roots: the roots' own files first, then their subfolders', each
  // folder in the device's listing order. Nothing is sorted yet (the list view sorts by
  // name). Two files of one name keep their own paths.
  const std::vector<Found> kSounds = {
      {u"\\My Documents\\b.mp3", 0},
      {u"\\Storage Card\\a.Wav", 1},
      {u"\\SD2\\z.ogg", 1},
      {u"\\My Documents\\Music\\x.MP3", 0},
      {u"\\Storage Card\\Music\\x.MP3", 1},
  };
  EXPECT_EQ(found, kSounds) << Describe(found);

  found = Scan(true);
  EXPECT_EQ(found, (std::vector<Found>{{u"\\Storage Card\\list.asx", 1}})) << Describe(found);
}

// A card whose "\name" begins the documents folder's path (compared ignoring case) is not
// scanned on its own. A card named like the documents folder is the documents folder: its
// files are found once, as the device's.
TEST_F(SoundChooserScanTest, ACardThatPrefixesTheDocumentsFolderIsNotScannedOnItsOwn) {
  struct Case {
    const char* card;
    std::vector<Found> expected;
  };
  const Case kCases[] = {
      {"My", {{u"\\My Documents\\kept.mp3", 0}}},
      {"my documents",
       {{u"\\My Documents\\on card.mp3", 0}, {u"\\My Documents\\deeper\\on card.mp3", 0}}},
  };
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.card);
    TestDevice device;
    fs::path card = device.folder() / "card";
    Touch(card / "on card.mp3");
    Touch(card / "deeper" / "on card.mp3");
    device.set_property(std::string("card.") + row.card, card.string());
    Touch(device.root() / "My Documents" / "kept.mp3");
    std::vector<Found> found = Scan(false);
    EXPECT_EQ(found, row.expected) << Describe(found);
  }
}

// The user's music folder linked into the documents folder and also named as a storage
// card is one real folder: its files are found once, by the path the walk reaches first (the
// card, a root, comes before the documents folder's subfolders).
TEST_F(SoundChooserScanTest, AFolderReachedAsACardAndThroughALinkIsScannedOnce) {
  fs::path card = add_card("Storage Card");
  Touch(card / "song.mp3");
  Touch(card / "Album" / "track.ogg");
  fs::create_directories(documents());
  fs::create_directory_symlink(card, documents() / "Music");
  Touch(documents() / "own.wav");

  std::vector<Found> found = Scan(false);
  EXPECT_EQ(found, (std::vector<Found>{{u"\\My Documents\\own.wav", 0},
                                       {u"\\Storage Card\\song.mp3", 1},
                                       {u"\\Storage Card\\Album\\track.ogg", 1}}))
      << Describe(found);
}

TEST_F(SoundChooserScanTest, NothingToFindGivesTheEmptyList) {
  EXPECT_TRUE(Scan(false).empty());
  add_card("Storage Card");
  fs::create_directories(documents() / "empty");
  EXPECT_TRUE(Scan(false).empty());
  EXPECT_TRUE(Scan(true).empty());
}

// The folder trees of shared/testdata copied into the documents folder and onto a card, as
// a user would copy music: every playable file and only those, each marked by where it is.
TEST_F(SoundChooserScanTest, ListsEveryPlayableFileOfTestdataOnTheDeviceAndACard) {
  CORV_REQUIRE_TESTDATA();
  fs::path card = add_card("Storage Card");
  fs::create_directories(documents() / "Music");
  for (const char* folder : {"mp3", "ogg"}) {
    fs::copy(testdata_folder() / folder, documents() / "Music" / folder);
  }
  fs::copy(testdata_folder() / "wav", card / "wav");
  fs::copy(testdata_folder() / "asx", card / "asx");

  std::vector<std::pair<std::u16string, int>> expected;
  for (const auto& [folder, device_folder, on_card] :
       {std::tuple{"mp3", u"\\My Documents\\Music\\mp3\\", 0},
        std::tuple{"ogg", u"\\My Documents\\Music\\ogg\\", 0},
        std::tuple{"wav", u"\\Storage Card\\wav\\", 1}}) {
    for (const auto& item : fs::directory_iterator(testdata_folder() / folder)) {
      std::u16string name = to_utf16(item.path().filename().string());
      if (IsPlayableFile(name.c_str())) expected.emplace_back(device_folder + name, on_card);
    }
  }
  std::vector<std::pair<std::u16string, int>> found;
  for (const Found& item : Scan(false)) found.emplace_back(item.path, item.onCard);
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
  // Files that are no sound (mutagen's .id3) are there but not taken.
  EXPECT_TRUE(fs::exists(documents() / "Music" / "mp3" / "taglib-unsynch24.id3"));

  // The playlists of testdata named .asx, not those named .wax or .wvx.
  std::vector<Found> lists = Scan(true);
  std::vector<std::u16string> names;
  for (const Found& item : lists) {
    EXPECT_EQ(item.onCard, 1);
    names.push_back(item.path);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::u16string> expected_lists;
  for (const auto& item : fs::directory_iterator(testdata_folder() / "asx")) {
    if (item.path().extension() == ".asx") {
      expected_lists.push_back(u"\\Storage Card\\asx\\" +
                               to_utf16(item.path().filename().string()));
    }
  }
  std::sort(expected_lists.begin(), expected_lists.end());
  EXPECT_EQ(names, expected_lists);
  EXPECT_FALSE(expected_lists.empty());
}

}  // namespace
}  // namespace corv::testing
