// ScanFolderPlayList: every playable file of a folder tree, ordered by file name.
#include "app/sound/folder_walk.h"
#include "app/sound/play_list.h"
#include "corv/text.h"

namespace {

// The scan's list as it grows: entries in the order the walk finds them.
struct ScanResult {
  PlayListEntry* first = nullptr;
  PlayListEntry* last = nullptr;
};

bool AppendFound(LPCWSTR path, void* context) {
  auto* result = static_cast<ScanResult*>(context);
  PlayListEntry* entry = PlayListNewEntry(path, 0);
  if (entry == nullptr) return false;
  if (result->last == nullptr) {
    result->first = entry;
  } else {
    result->last->Next = entry;
  }
  result->last = entry;
  return true;
}

}  // namespace

PlayListEntry* ScanFolderPlayList(LPCWSTR folder) {
  if (folder == nullptr || lstrlenW(folder) > MAX_PATH - 1) return nullptr;
  WCHAR root[MAX_PATH];
  lstrcpyW(root, folder);
  ScanResult result;
  WalkFolderTrees(&root, 1, IsPlayableFile, AppendFound, &result);
  // Ordering once at the end gives what inserting each found file in order would.
  return PlayListSortByName(result.first);
}
