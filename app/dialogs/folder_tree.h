// The folder browser's model: the folders of the documents folder and the storage cards
// that directly hold a playable sound file, with every folder above them, as a tree.
//
//   FolderNode* tree = ScanMusicFolders(owner);   // null: no playable file anywhere
//   for (FolderNode* top = tree; top != nullptr; top = top->Next) { ... top->Child ... }
//   FolderTreeFree(tree);
//
// A tree is given by its first top-level node. Top-level nodes stay in the order they were
// first added; the children of a node stand in ascending order of their names compared
// without regard to case. Names are unique on each level, again ignoring case.
#pragma once

#include "corv/types.h"

struct HWND__;
using HWND = HWND__*;

struct FolderNode {
  WCHAR Name[MAX_PATH];  // the folder's own name, one path component without backslashes
  FolderNode* Child;     // first folder below this one, or null
  FolderNode* Next;      // next folder on the same level, or null
};

// Walks the music scans' roots breadth first and adds each folder that holds a file
// IsPlayableFile accepts, on its first such file. When the walk's queue cannot grow the
// tree holds what was found so far.
FolderNode* ScanMusicFolders(HWND owner);

// Adds the folder at path ("\A\B\C") and every folder above it (\A, \A\B, then \A\B\C);
// returns the tree.
FolderNode* FolderTreeAddPath(FolderNode* tree, LPCWSTR path);

// Adds the one folder at path, whose parent folder must already be in the tree; a path
// whose parent is missing, or whose name is empty, adds nothing, as does short memory.
// Returns the tree (the new node when the tree was empty).
FolderNode* FolderTreeInsert(FolderNode* tree, LPCWSTR path);

// Releases every node of the tree, depth first; nothing for null.
void FolderTreeFree(FolderNode* tree);
