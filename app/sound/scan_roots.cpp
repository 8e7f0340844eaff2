// The documents folder and the storage cards as the roots of the music scans.
#include "app/sound/scan_roots.h"

#include <cstdlib>

#include "corv/files.h"
#include "corv/shell.h"
#include "corv/text.h"

namespace {

using FolderPath = WCHAR[MAX_PATH];

bool AddRoot(ScanRoots& roots, LPCWSTR path) {
  if (roots.count == roots.capacity) {
    int capacity = roots.capacity == 0 ? 4 : roots.capacity * 2;
    void* grown = std::realloc(roots.paths, sizeof(FolderPath) * static_cast<size_t>(capacity));
    if (grown == nullptr) return false;
    roots.paths = static_cast<FolderPath*>(grown);
    roots.capacity = capacity;
  }
  lstrcpynW(roots.paths[roots.count++], path, MAX_PATH);
  return true;
}

void DocumentsFolder(HWND owner, WCHAR (&path)[MAX_PATH]) {
  LPITEMIDLIST itemList = nullptr;
  bool found = SUCCEEDED(SHGetSpecialFolderLocation(owner, CSIDL_PERSONAL, &itemList)) &&
               SHGetPathFromIDListW(itemList, path);
  IMalloc* allocator = nullptr;
  if (itemList != nullptr && SUCCEEDED(SHGetMalloc(&allocator))) {
    allocator->Free(itemList);
    allocator->Release();
  }
  if (!found) lstrcpyW(path, u"\\My Documents");
}

// text begins with prefix, compared over the prefix's length and ignoring case.
bool BeginsWithIgnoringCase(LPCWSTR text, LPCWSTR prefix) {
  int length = lstrlenW(prefix);
  if (lstrlenW(text) < length) return false;
  WCHAR start[MAX_PATH];
  lstrcpynW(start, text, length + 1);
  return lstrcmpiW(start, prefix) == 0;
}

void AddStorageCards(ScanRoots& roots) {
  WIN32_FIND_DATAW card;
  HANDLE find = FindFirstFlashCard(&card);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    WCHAR path[MAX_PATH];
    if (wnsprintfW(path, MAX_PATH, u"\\%s", card.cFileName) != lstrlenW(card.cFileName) + 1) {
      continue;
    }
    if (BeginsWithIgnoringCase(roots.paths[0], path)) continue;
    if (!AddRoot(roots, path)) break;
  } while (FindNextFlashCard(find, &card));
  FindClose(find);
}

}  // namespace

bool FindScanRoots(HWND owner, ScanRoots& roots) {
  WCHAR documents[MAX_PATH];
  DocumentsFolder(owner, documents);
  if (!AddRoot(roots, documents)) return false;
  AddStorageCards(roots);
  return true;
}

void FreeScanRoots(ScanRoots& roots) {
  std::free(roots.paths);
  roots = ScanRoots{};
}
