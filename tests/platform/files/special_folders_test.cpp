/*
 * Asks the shell for a special folder as an item list, turns the list into a path and frees it
 * through the shell's allocator. The list must be freed after its last use, as it stops being
 * accepted from then on. The second test covers refused folders and pointers that are not item
 * lists.
 */
#include <gtest/gtest.h>

#include <string>

#include "corv/shell.h"

namespace {

TEST(SpecialFolders, GiveTheDeviceFoldersAsItemListsFreedByTheShellAllocator) {
  IMalloc* allocator = nullptr;
  ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
  ASSERT_NE(allocator, nullptr);
  struct Case {
    int folder;
    std::u16string path;
  };
  for (const Case& row :
       {Case{CSIDL_APPDATA, u"\\Application Data"}, Case{CSIDL_PERSONAL, u"\\My Documents"}}) {
    SCOPED_TRACE(row.folder);
    LPITEMIDLIST list = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, row.folder, &list), S_OK);
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetPathFromIDListW(list, path));
    EXPECT_EQ(std::u16string(path), row.path);
    allocator->Free(list);
    // A freed list is no longer an item list.
    EXPECT_FALSE(SHGetPathFromIDListW(list, path));
  }
  allocator->Release();
}

TEST(SpecialFolders, RefuseOtherFoldersAndForeignItemLists) {
  // A non-null start shows that the failed call resets the pointer.
  LPITEMIDLIST list = reinterpret_cast<LPITEMIDLIST>(uintptr_t{1});
  constexpr int kDesktopFolder = 0x10;
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, kDesktopFolder, &list), E_INVALIDARG);
  EXPECT_EQ(list, nullptr);
  // The marker shows that refused lists leave the caller's buffer untouched.
  WCHAR path[MAX_PATH] = {u'x', 0};
  EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
  char not_a_list[16] = {};
  EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<LPITEMIDLIST>(not_a_list), path));
  EXPECT_EQ(path[0], u'x');
}

}  // namespace
