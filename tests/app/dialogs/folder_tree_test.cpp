// The folder browser's model: the tree built from paths, and from the scan of the documents
// folder and the storage cards of a test device.
#include "app/dialogs/folder_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/dialogs/dialog_steps_fixture.h"
#include "base/unicode.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// The tree as text: each level's names in order, a node's children in braces after it,
// "Music{Jazz Rock} Talk".
std::string Describe(const FolderNode* first) {
  std::string text;
  for (const FolderNode* node = first; node != nullptr; node = node->Next) {
    if (!text.empty()) text += " ";
    text += to_utf8(node->Name);
    if (node->Child != nullptr) text += "{" + Describe(node->Child) + "}";
  }
  return text;
}

std::string Build(const std::vector<std::u16string>& paths, bool eachLevel) {
  FolderNode* tree = nullptr;
  for (const std::u16string& path : paths) {
    tree = eachLevel ? FolderTreeAddPath(tree, path.c_str()) : FolderTreeInsert(tree, path.c_str());
  }
  std::string text = Describe(tree);
  FolderTreeFree(tree);
  return text;
}

TEST(FolderTreeTest, AddedPathsGiveTheTreeInItsOrder) {
  struct Case {
    const char* what;
    std::vector<std::u16string> paths;
    const char* expected;
  };
  const Case kCases[] = {
      {"every folder above the path",
       {u"\\Storage Card\\Music\\Jazz"},
       "Storage Card{Music{Jazz}}"},
      {"siblings by name ignoring case, in any order added",
       {u"\\M\\rock", u"\\M\\Blues", u"\\M\\jazz", u"\\M\\Ambient", u"\\M\\Zydeco"},
       "M{Ambient Blues jazz rock Zydeco}"},
      {"top level in the order first met",
       {u"\\Storage Card\\a", u"\\My Documents\\b", u"\\Storage Card\\c", u"\\Alpha"},
       "Storage Card{a c} My Documents{b} Alpha"},
      {"one node for names that differ in case only; the first keeps its spelling",
       {u"\\Docs\\Music\\x", u"\\docs\\music\\y", u"\\DOCS\\MUSIC"},
       "Docs{Music{x y}}"},
      {"a name of the top level stays under its own parent",
       {u"\\My Documents\\Music", u"\\Storage Card\\My Documents\\Music"},
       "My Documents{Music} Storage Card{My Documents{Music}}"},
      {"repeated backslashes and a trailing one add no empty names", {u"\\A\\\\B\\"}, "A{B}"},
  };
  for (const Case& row : kCases) {
    EXPECT_EQ(Build(row.paths, true), row.expected) << row.what;
  }
}

TEST(FolderTreeTest, InsertAddsOneFolderUnderAParentAlreadyThere) {
  struct Case {
    const char* what;
    std::vector<std::u16string> paths;
    const char* expected;
  };
  const Case kCases[] = {
      {"parents first", {u"\\A", u"\\A\\B", u"\\A\\B\\C", u"\\A\\a2"}, "A{a2 B{C}}"},
      {"a missing parent adds nothing", {u"\\A", u"\\A\\B\\C", u"\\X\\Y"}, "A"},
      {"nor into an empty tree", {u"\\A\\B"}, ""},
      {"a top-level name twice is one node", {u"\\A", u"\\B", u"\\a"}, "A B"},
  };
  for (const Case& row : kCases) {
    EXPECT_EQ(Build(row.paths, false), row.expected) << row.what;
  }
}

class MusicFolderScanTest : public ::testing::Test {
 protected:
  fs::path documents() const { return device_.root() / "My Documents"; }
  fs::path add_card(const std::string& name) {
    fs::path folder = device_.folder() / ("card-" + std::to_string(++cards_));
    fs::create_directories(folder);
    device_.set_property("card." + name, folder.string());
    return folder;
  }
  std::string scan() {
    FolderNode* tree = ScanMusicFolders(nullptr);
    std::string text = Describe(tree);
    FolderTreeFree(tree);
    return text;
  }

  TestDevice device_;
  int cards_ = 0;
};

// Only folders that directly hold a playable file count, with the folders above them:
// playlists, other sound formats and empty folders alone show nothing.
TEST_F(MusicFolderScanTest, ShowsTheFoldersOfPlayableFilesAndThoseAbove) {
  Touch(documents() / "Talk" / "b.OGG");
  Touch(documents() / "Talk" / "a.mp3");
  Touch(documents() / "Lists" / "night.asx");
  Touch(documents() / "Other" / "song.wma");
  fs::create_directories(documents() / "Empty" / "Deeper");
  fs::path card = add_card("Storage Card");
  Touch(card / "Music" / "Jazz" / "take five.wav");
  Touch(card / "Music" / "Blues" / "notes.txt");
  Touch(card / "My Documents" / "Rock" / "loud.mp3");

  EXPECT_EQ(scan(), "My Documents{Talk} Storage Card{Music{Jazz} My Documents{Rock}}");
}

TEST_F(MusicFolderScanTest, NothingPlayableGivesTheEmptyTree) {
  EXPECT_EQ(scan(), "");
  Touch(documents() / "Lists" / "night.asx");
  Touch(add_card("Storage Card") / "x.wma");
  EXPECT_EQ(scan(), "");
}

// Host folders that differ only in case are one folder of the device's file system, which
// ignores case: they make one item.
TEST_F(MusicFolderScanTest, FoldersDifferingInCaseMakeOneItem) {
  Touch(documents() / "music" / "a.mp3");
  Touch(documents() / "Music" / "b.mp3");
  std::string tree = scan();
  EXPECT_TRUE(tree == "My Documents{music}" || tree == "My Documents{Music}") << tree;
}

// A music folder linked in from outside the device may link back up or hold a second link
// to one of its folders: the scan ends, and each real folder is one item, under the first
// path the walk reached it by.
TEST_F(MusicFolderScanTest, EachRealFolderIsShownOnceThroughLinks) {
  fs::path music = device_.folder() / "host music";
  Touch(music / "b.mp3");
  Touch(music / "Album" / "c.mp3");
  Touch(music / "Album" / "Disc 2" / "d.mp3");
  Touch(documents() / "a.mp3");
  fs::create_directory_symlink(music, documents() / "Music");
  fs::create_directory_symlink(music, music / "Album" / "back to the top");
  fs::create_directory_symlink(music / "Album", music / "again");
  fs::create_directory_symlink(documents(), music / "up");
  fs::create_directory_symlink(music / "gone", music / "dangling");

  EXPECT_EQ(scan(), "My Documents{Music{Album{Disc 2}}}");
}

}  // namespace
}  // namespace corv::testing
