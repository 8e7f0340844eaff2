// The storage cards of device.conf through the find-first-flash-card calls, and their
// folders in the root's listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corv/files.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {

struct Card {
  std::u16string name;
  DWORD attributes;
};

// Walks the whole card search and checks how it ends, so each test using it also checks the final
// error and the close.
std::vector<Card> FlashCards() {
  std::vector<Card> cards;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFlashCard(&found);
  if (find == INVALID_HANDLE_VALUE) {
    // Having no cards is reported as ERROR_NO_MORE_FILES, unlike a file search without a match,
    // which gives ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    return cards;
  }
  do {
    cards.push_back({found.cFileName, found.dwFileAttributes});
  } while (FindNextFlashCard(find, &found));
  // Checked before FindClose, which could change the last error. The card search is closed by the
  // same call as a file search.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  return cards;
}

std::vector<std::u16string> Names(const std::vector<Card>& cards) {
  std::vector<std::u16string> names;
  for (const Card& card : cards) names.push_back(card.name);
  return names;
}

TEST(FlashCards, AreTheCardsOfDeviceConfWhoseFolderIsThereInTheirOrder) {
  TestDevice device;
  EXPECT_TRUE(FlashCards().empty());

  // Only these two folders are made; "gone" never is, which stands for a card that is not
  // inserted.
  std::filesystem::create_directories(device.folder() / "cards" / "sd");
  std::filesystem::create_directories(device.folder() / "cards" / "Флешка");
  device.set_property("card.Storage Card", (device.folder() / "cards" / "sd").string());
  device.set_property("card.Not Inserted", (device.folder() / "cards" / "gone").string());
  // A relative folder is taken from the device folder.
  device.set_property("card.Карта", "cards/Флешка");
  device.set_property("card.Bad\\Name", (device.folder() / "cards" / "sd").string());

  std::vector<Card> cards = FlashCards();
  // Four cards are set and two come back. "Not Inserted" has no folder, and "Bad\Name" is left out
  // although its folder exists, because its name contains the path separator.
  EXPECT_EQ(Names(cards), (std::vector<std::u16string>{u"Storage Card", u"Карта"}));
  // The mask tests just these two bits, so a card may carry further attributes.
  for (const Card& card : cards) {
    EXPECT_EQ(card.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY);
  }

  // The root's listing shows the cards as the same kind of folder.
  WIN32_FIND_DATAW found;
  // The wildcard search must find the card by its name under the root, with the temporary bit that
  // marks it as a card.
  HANDLE find = FindFirstFileW(u"\\Storage*", &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(found.cFileName), u"Storage Card");
  EXPECT_NE(found.dwFileAttributes & FILE_ATTRIBUTE_TEMPORARY, 0u);
  EXPECT_TRUE(FindClose(find));
}

TEST(FlashCards, RefuseNoBufferAndForeignHandles) {
  TestDevice device;
  EXPECT_EQ(FindFirstFlashCard(nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  WIN32_FIND_DATAW found;
  // A handle that no card search gave out is refused with an error of its own, even though the
  // buffer is valid.
  EXPECT_FALSE(FindNextFlashCard(INVALID_HANDLE_VALUE, &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace corv::testing
