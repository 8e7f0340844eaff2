// ScanForSounds: the sound chooser's walk through the documents folder and the cards.
#include "app/dialogs/sound_chooser_scan.h"

#include <cstdlib>

#include "app/sound/folder_walk.h"
#include "corv/files.h"
#include "corv/shell.h"
#include "corv/text.h"

namespace {

using FolderPath = WCHAR[MAX_PATH];

// The roots of the scan; root 0 is the documents folder.
struct ScanRoots {
  FolderPath* paths = nullptr;
  int count = 0;
  int capacity = 0;
};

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

// Each storage card as "\name", unless root 0 lies on it (the documents folder may be a
// folder of a card): that card is scanned through root 0 only.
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

// The scan's list as it grows, in the order found.
struct ChooserResult {
  LPCWSTR documents;  // root 0
  int documentsLength;
  PlayListEntry* first = nullptr;
  PlayListEntry* last = nullptr;
};

bool AppendFound(LPCWSTR path, void* context) {
  auto* result = static_cast<ChooserResult*>(context);
  BYTE onCard = wcsncmp(path, result->documents, result->documentsLength) != 0 ? 1 : 0;
  PlayListEntry* entry = PlayListNewEntry(path, onCard);
  if (entry == nullptr) return false;
  (result->last == nullptr ? result->first : result->last->Next) = entry;
  result->last = entry;
  return true;
}

}  // namespace

PlayListEntry* ScanForSounds(HWND owner, bool wantPlayLists) {
  WCHAR documents[MAX_PATH];
  DocumentsFolder(owner, documents);
  ScanRoots roots;
  if (!AddRoot(roots, documents)) return nullptr;
  AddStorageCards(roots);

  ChooserResult result{roots.paths[0], lstrlenW(roots.paths[0])};
  WalkFolderTrees(roots.paths, roots.count, wantPlayLists ? IsPlayListFile : IsPlayableFile,
                  AppendFound, &result);
  std::free(roots.paths);
  return result.first;
}
