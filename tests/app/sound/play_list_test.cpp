// Play list entries: which names are playable or playlists, and the order by file name
// that the sorted insertion and the whole-list sort both give.
#include "app/sound/play_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/sound/play_list_fixture.h"
#include "base/unicode.h"

namespace corv::testing {
namespace {

TEST(PlayListTypes, NamesArePlayableOrPlayListsByTheirLastFourCharacters) {
  struct Case {
    const char16_t* name;
    bool playable;
    bool playList;
  };
  const Case kCases[] = {
      {u"song.MP3", true, false},   {u"x.Wav", true, false},
      {u"a.ogg", true, false},      {u"\\Storage Card\\Музыка\\трек.mp3", true, false},
      {u".mp3", false, false},  // four characters are not enough
      {u".asx", false, false},      {u"a.wma", false, false},
      {u"a.mp3.txt", false, false}, {u"mp3", false, false},
      {u"amp3", false, false},      {u"", false, false},
      {u"list.ASX", false, true},   {u"a.asx", false, true},
      {u"a.wax", false, false},
  };
  for (const Case& row : kCases) {
    SCOPED_TRACE(to_utf8(row.name));
    EXPECT_EQ(IsPlayableFile(row.name), row.playable);
    EXPECT_EQ(IsPlayListFile(row.name), row.playList);
  }
  EXPECT_FALSE(IsPlayableFile(nullptr));
  EXPECT_FALSE(IsPlayListFile(nullptr));
}

PlayListEntry* ListOf(const std::vector<std::u16string>& paths, bool sorted) {
  PlayListEntry* list = nullptr;
  for (const std::u16string& path : paths) {
    PlayListEntry* entry = PlayListNewEntry(path.c_str(), 0);
    list = sorted ? PlayListInsertSorted(list, entry) : PlayListAppend(list, entry);
  }
  return list;
}

TEST(PlayListOrder, SortedInsertionOrdersByFileNameOrdinallyAndKeepsEqualNamesInOrder) {
  struct Case {
    const char* what;
    std::vector<std::u16string> inserted;
    std::vector<std::u16string> expected;
  };
  const Case kCases[] = {
      {"the folder does not count", {u"\\a\\b.mp3", u"\\z\\a.mp3"}, {u"\\z\\a.mp3", u"\\a\\b.mp3"}},
      {"upper case before lower case", {u"a.mp3", u"B.mp3"}, {u"B.mp3", u"a.mp3"}},
      {"a prefix first", {u"ab.mp3", u"a.mp3"}, {u"a.mp3", u"ab.mp3"}},
      {"equal names in the order inserted",
       {u"\\1\\same.mp3", u"\\2\\same.mp3", u"\\0\\same.mp3", u"\\a.mp3"},
       {u"\\a.mp3", u"\\1\\same.mp3", u"\\2\\same.mp3", u"\\0\\same.mp3"}},
      // "\name" is its own key, backslash included, which sorts before letters.
      {"a leading backslash is part of the name", {u"b.mp3", u"\\c.mp3"}, {u"\\c.mp3", u"b.mp3"}},
      {"UTF-16 units, Cyrillic after Latin",
       {u"я.mp3", u"а.mp3", u"z.mp3", u"Ё.mp3"},
       {u"z.mp3", u"Ё.mp3", u"а.mp3", u"я.mp3"}},
  };
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.what);
    auto inserted = take_paths(ListOf(row.inserted, true));
    EXPECT_EQ(inserted, row.expected) << describe(inserted);
    auto sorted = take_paths(PlayListSortByName(ListOf(row.inserted, false)));
    EXPECT_EQ(sorted, row.expected) << describe(sorted);
  }
}

// The whole-list sort that the folder scan uses must give exactly what inserting each
// entry in turn gives, equal names included, on lists of every length.
TEST(PlayListOrder, SortingAWholeListEqualsInsertingEachEntry) {
  std::mt19937 random(7);
  const char16_t kLetters[] = u"aAbB_я";
  for (int length : {0, 1, 2, 3, 7, 64, 1000}) {
    std::vector<std::u16string> paths;
    for (int index = 0; index < length; ++index) {
      std::u16string name;
      for (int letter = 0; letter < 1 + static_cast<int>(random() % 3); ++letter) {
        name += kLetters[random() % 6];
      }
      paths.push_back(u"\\f" + std::u16string(1, u'0' + index % 10) + u"\\" + name + u".mp3");
    }
    SCOPED_TRACE(length);
    EXPECT_EQ(take_paths(PlayListSortByName(ListOf(paths, false))),
              take_paths(ListOf(paths, true)));
  }
}

TEST(PlayListEntries, AppendKeepsOrderAndANewEntryHoldsTheLongestDevicePath) {
  auto appended = take_paths(ListOf({u"c", u"a", u"b"}, false));
  EXPECT_EQ(appended, (std::vector<std::u16string>{u"c", u"a", u"b"}));

  std::u16string longest = u"\\" + std::u16string(MAX_PATH - 6, u'ж') + u".mp3";
  ASSERT_EQ(longest.size(), static_cast<size_t>(MAX_PATH - 1));
  PlayListEntry* entry = PlayListNewEntry(longest.c_str(), 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::u16string(entry->Path), longest);
  EXPECT_EQ(entry->OnCard, 1);
  EXPECT_EQ(entry->Next, nullptr);
  PlayListFree(entry);
  // One more character than the device allows is refused, not cut into another path.
  EXPECT_EQ(PlayListNewEntry((longest + u"3").c_str(), 0), nullptr);
  PlayListFree(nullptr);
}

}  // namespace
}  // namespace corv::testing
