// The folder scan into a list ordered by file name, and the choice among folder, playlist
// and file that builds the sleep list, over generated folder trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/sound/play_list.h"
#include "app/sound/play_list_fixture.h"

namespace corv::testing {
namespace {

using Paths = std::vector<std::u16string>;

TEST_F(PlayListTest, FolderScanTakesEveryPlayableFileBelowOrderedByNameAlone) {
  struct Case {
    const char* what;
    Paths files;  // made below \M
    Paths expected;
  };
  // Host file names hold at most 255 bytes, so the longest path takes three components.
  const std::u16string kHundred(100, u'д');
  const std::u16string kDeep =
      u"\\M\\" + kHundred + u"\\" + kHundred + u"\\" + std::u16string(50, u'ё') + u".ogg";
  ASSERT_EQ(kDeep.size(), static_cast<size_t>(MAX_PATH - 1));
  const Case kCases[] = {
      {"a subfolder's a.mp3 comes before the folder's b.mp3",
       {u"\\M\\b.mp3", u"\\M\\sub\\a.mp3"},
       {u"\\M\\sub\\a.mp3", u"\\M\\b.mp3"}},
      {"only playable names, any case",
       {u"\\M\\x.Wav", u"\\M\\song.MP3", u"\\M\\.mp3", u"\\M\\a.wma", u"\\M\\list.asx",
        u"\\M\\notes.txt"},
       {u"\\M\\song.MP3", u"\\M\\x.Wav"}},
      {"equal names in the order found: the folder first, then its subfolders in turn",
       {u"\\M\\b\\same.ogg", u"\\M\\a\\same.ogg", u"\\M\\same.ogg", u"\\M\\a\\deep\\same.ogg"},
       {u"\\M\\same.ogg", u"\\M\\a\\same.ogg", u"\\M\\b\\same.ogg", u"\\M\\a\\deep\\same.ogg"}},
      {"many levels and Cyrillic names",
       {u"\\M\\1\\2\\3\\4\\5\\я.mp3", u"\\M\\Музыка\\а.mp3", u"\\M\\Z.mp3"},
       {u"\\M\\Z.mp3", u"\\M\\Музыка\\а.mp3", u"\\M\\1\\2\\3\\4\\5\\я.mp3"}},
      {"a path as long as the device allows", {kDeep}, {kDeep}},
      {"a folder named like a sound is looked into, not taken",
       {u"\\M\\folder.mp3\\inside.wav"},
       {u"\\M\\folder.mp3\\inside.wav"}},
      {"nothing playable", {u"\\M\\readme.txt"}, {}},
  };
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(host(u"\\M"));
    make_folder(u"\\M");
    for (const std::u16string& file : row.files) make_file(file);
    Paths found = take_paths(ScanFolderPlayList(u"\\M"));
    EXPECT_EQ(found, row.expected) << describe(found);
  }
}

TEST_F(PlayListTest, FolderScanOfNoFolderOrTheRootGivesWhatIsThere) {
  EXPECT_EQ(ScanFolderPlayList(u"\\Nowhere"), nullptr);
  EXPECT_EQ(ScanFolderPlayList(nullptr), nullptr);
  make_file(u"\\top.mp3");
  make_file(u"\\My Documents\\My Music\\a.mp3");
  // The root ends in its backslash; paths below it get no second one. A file in the root
  // keeps its backslash in its name ("\top.mp3"), which sorts before letters.
  Paths found = take_paths(ScanFolderPlayList(u"\\"));
  EXPECT_EQ(found, (Paths{u"\\top.mp3", u"\\My Documents\\My Music\\a.mp3"})) << describe(found);
  // A folder given with a trailing backslash scans the same.
  found = take_paths(ScanFolderPlayList(u"\\My Documents\\"));
  EXPECT_EQ(found, (Paths{u"\\My Documents\\My Music\\a.mp3"})) << describe(found);
}

// More folders than the queue's first room of 100: it grows, and nothing is lost.
TEST_F(PlayListTest, FolderScanOfAWideTreeFindsEveryFile) {
  Paths expected;
  for (int folder = 0; folder < 150; ++folder) {
    for (int level = 0; level < 2; ++level) {
      std::u16string name = u"t" + std::u16string(1, u'a' + level) +
                            std::u16string(1, u'A' + folder / 26) +
                            std::u16string(1, u'a' + folder % 26) + u".mp3";
      std::u16string path = u"\\M\\f" + std::u16string(1, u'0' + folder / 100) +
                            std::u16string(1, u'0' + folder / 10 % 10) +
                            std::u16string(1, u'0' + folder % 10) + (level ? u"\\sub" : u"") +
                            u"\\" + name;
      make_file(path);
      expected.push_back(path);
    }
  }
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    return a.substr(a.rfind(u'\\')) < b.substr(b.rfind(u'\\'));
  });
  Paths found = take_paths(ScanFolderPlayList(u"\\M"));
  EXPECT_EQ(found, expected);
}

// A music folder linked in from outside the device may link back to a folder above it or
// hold a second link to one of its folders: each real folder is scanned once, by the first
// path the walk reaches it by, and the scan ends.
TEST_F(PlayListTest, FolderScanTakesEachRealFolderOnceThroughLinks) {
  namespace fs = std::filesystem;
  fs::path music = device_.folder() / "host music";
  fs::create_directories(music / "Album");
  std::ofstream(music / "b.mp3") << "x";
  std::ofstream(music / "Album" / "c.mp3") << "x";
  make_file(u"\\My Documents\\a.mp3");
  fs::create_directory_symlink(music, host(u"\\My Documents\\Music"));
  fs::create_directory_symlink(music, music / "Album" / "back to the top");
  fs::create_directory_symlink(music / "Album", music / "again");
  fs::create_directory_symlink(host(u"\\My Documents"), music / "up");
  // A link that leads nowhere and a plain folder beside the links are unaffected.
  fs::create_directory_symlink(music / "gone", music / "dangling");
  make_file(u"\\My Documents\\Music\\Album\\Disc 2\\d.mp3");

  Paths found = take_paths(ScanFolderPlayList(u"\\My Documents"));
  EXPECT_EQ(found, (Paths{u"\\My Documents\\a.mp3", u"\\My Documents\\Music\\b.mp3",
                          u"\\My Documents\\Music\\Album\\c.mp3",
                          u"\\My Documents\\Music\\Album\\Disc 2\\d.mp3"}))
      << describe(found);
  // A folder given with a trailing backslash is the same folder to the links below it.
  EXPECT_EQ(take_paths(ScanFolderPlayList(u"\\My Documents\\")).size(), 4u);
  // Scanned from inside the link, the way back up is a folder like any other.
  found = take_paths(ScanFolderPlayList(u"\\My Documents\\Music\\Album"));
  EXPECT_EQ(found, (Paths{u"\\My Documents\\Music\\Album\\back to the top\\up\\a.mp3",
                          u"\\My Documents\\Music\\Album\\back to the top\\b.mp3",
                          u"\\My Documents\\Music\\Album\\c.mp3",
                          u"\\My Documents\\Music\\Album\\Disc 2\\d.mp3"}))
      << describe(found);
}

TEST_F(PlayListTest, SleepListIsTheFolderThePlayListOrTheOneFileTheSettingsName) {
  make_file(u"\\M\\b.mp3");
  make_file(u"\\M\\sub\\a.ogg");
  make_file(u"\\M\\notes.txt");
  make_file(u"\\M\\list.asx",
            "<ASX><ENTRY><REF HREF=\"\\M\\b.mp3\"/></ENTRY><ENTRY><REF HREF=\"\\M\\sub\\a.ogg\"/>"
            "</ENTRY></ASX>");
  struct Case {
    int type;
    const char16_t* path;
    Paths expected;
  };
  const Case kCases[] = {
      {SleepPathFolder, u"\\M", {u"\\M\\sub\\a.ogg", u"\\M\\b.mp3"}},
      {SleepPathPlaylist, u"\\M\\list.asx", {u"\\M\\b.mp3", u"\\M\\sub\\a.ogg"}},
      {SleepPathFile, u"\\M\\b.mp3", {u"\\M\\b.mp3"}},
      // The one file's type is not tested; the player tells when it does not play.
      {SleepPathFile, u"\\M\\notes.txt", {u"\\M\\notes.txt"}},
      {SleepPathFile, u"\\M\\gone.mp3", {}},
      {SleepPathFolder, u"\\Gone", {}},
      {3, u"\\M", {}},
      {-1, u"\\M\\b.mp3", {}},
  };
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.type);
    Paths built = take_paths(BuildSleepList(row.type, row.path));
    EXPECT_EQ(built, row.expected) << describe(built);
  }
  EXPECT_EQ(BuildSleepList(SleepPathFile, nullptr), nullptr);
  EXPECT_TRUE(message_boxes().empty());
}

}  // namespace
}  // namespace corv::testing
