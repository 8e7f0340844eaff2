// ScanForSounds: the sound chooser's walk through the documents folder and the cards.
#include "app/dialogs/sound_chooser_scan.h"

#include "app/sound/folder_walk.h"
#include "app/sound/scan_roots.h"
#include "corv/text.h"

namespace {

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
  ScanRoots roots;
  if (!FindScanRoots(owner, roots)) {
    FreeScanRoots(roots);
    return nullptr;
  }
  ChooserResult result{roots.paths[0], lstrlenW(roots.paths[0])};
  WalkFolderTrees(roots.paths, roots.count, wantPlayLists ? IsPlayListFile : IsPlayableFile,
                  AppendFound, &result);
  FreeScanRoots(roots);
  return result.first;
}
