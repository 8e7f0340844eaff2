// The folders where the device's music scans begin: the documents folder, then each storage
// card that does not hold it. The sound chooser and the folder browser both start here.
//
//   ScanRoots roots;
//   if (FindScanRoots(owner, roots)) WalkFolderTrees(roots.paths, roots.count, ...);
//   FreeScanRoots(roots);
#pragma once

#include "corv/types.h"

struct HWND__;
using HWND = HWND__*;

struct ScanRoots {
  WCHAR (*paths)[MAX_PATH] = nullptr;  // root 0 is the documents folder
  int count = 0;
  int capacity = 0;  // of paths, in roots
};

// Root 0 is the documents folder the shell gives for owner, "\My Documents" when it gives
// none; then "\name" of each storage card, in the order the device lists them, except a
// card whose "\name" begins root 0 (ignoring case): the documents folder lies on it and it
// is scanned through root 0 alone. False when memory is short for root 0; a card that finds
// no room is left out with those after it. Release with FreeScanRoots in either case.
bool FindScanRoots(HWND owner, ScanRoots& roots);
void FreeScanRoots(ScanRoots& roots);
