// The folder tree: building it from paths, and from the scan of the music roots.
#include "app/dialogs/folder_tree.h"

#include <cstdlib>

#include "app/sound/folder_walk.h"
#include "app/sound/play_list.h"
#include "app/sound/scan_roots.h"
#include "corv/text.h"

namespace {

FolderNode* NewNode(LPCWSTR name) {
  auto* node = static_cast<FolderNode*>(std::calloc(1, sizeof(FolderNode)));
  if (node != nullptr) lstrcpynW(node->Name, name, MAX_PATH);
  return node;
}

// The node of this name on the level that begins with first, ignoring case; null if none.
FolderNode* FindOnLevel(FolderNode* first, LPCWSTR name) {
  for (FolderNode* node = first; node != nullptr; node = node->Next) {
    if (lstrcmpiW(node->Name, name) == 0) return node;
  }
  return nullptr;
}

// The node of the folder at parent ("\A\B"; leading backslashes skipped), going down from
// the top level one component at a time; null when one of them is missing.
FolderNode* FindFolder(FolderNode* tree, LPCWSTR parent) {
  const WCHAR* rest = parent;
  while (*rest == u'\\') ++rest;
  FolderNode* level = tree;
  FolderNode* found = nullptr;
  while (*rest != 0) {
    WCHAR name[MAX_PATH];
    int length = 0;
    while (rest[length] != 0 && rest[length] != u'\\') ++length;
    lstrcpynW(name, rest, length + 1);
    found = FindOnLevel(level, name);
    if (found == nullptr) return nullptr;
    level = found->Child;
    rest += length;
    while (*rest == u'\\') ++rest;
  }
  return found;
}

// A top-level folder goes after the last top-level node.
void AppendTopLevel(FolderNode* tree, LPCWSTR name) {
  if (FindOnLevel(tree, name) != nullptr) return;
  FolderNode* last = tree;
  while (last->Next != nullptr) last = last->Next;
  last->Next = NewNode(name);
}

// A child goes before the first sibling whose name is greater, ignoring case.
void InsertChild(FolderNode* parent, LPCWSTR name) {
  if (FindOnLevel(parent->Child, name) != nullptr) return;
  FolderNode** place = &parent->Child;
  while (*place != nullptr && lstrcmpiW((*place)->Name, name) <= 0) place = &(*place)->Next;
  FolderNode* node = NewNode(name);
  if (node == nullptr) return;
  node->Next = *place;
  *place = node;
}

// The scan's state between found files.
struct FolderScan {
  FolderNode* tree = nullptr;
  WCHAR lastFolder[MAX_PATH] = {};  // the folder added last, compared case-sensitively
};

// The walk lists a folder's files together, so each folder is added on its first
// playable file.
bool AddFileFolder(LPCWSTR path, void* context) {
  auto* scan = static_cast<FolderScan*>(context);
  WCHAR folder[MAX_PATH];
  lstrcpynW(folder, path, MAX_PATH);
  int end = lstrlenW(folder);
  while (end > 0 && folder[end - 1] != u'\\') --end;
  if (end == 0) return true;
  folder[end - 1] = 0;
  if (lstrcmpW(folder, scan->lastFolder) == 0) return true;
  scan->tree = FolderTreeAddPath(scan->tree, folder);
  lstrcpyW(scan->lastFolder, folder);
  return true;
}

}  // namespace

FolderNode* ScanMusicFolders(HWND owner) {
  ScanRoots roots;
  FolderScan scan;
  if (FindScanRoots(owner, roots)) {
    WalkFolderTrees(roots.paths, roots.count, IsPlayableFile, AddFileFolder, &scan);
  }
  FreeScanRoots(roots);
  return scan.tree;
}

FolderNode* FolderTreeAddPath(FolderNode* tree, LPCWSTR path) {
  int length = lstrlenW(path);
  WCHAR part[MAX_PATH];
  for (int end = 1; end <= length && end < MAX_PATH; ++end) {
    if (end < length && path[end] != u'\\') continue;
    lstrcpynW(part, path, end + 1);
    tree = FolderTreeInsert(tree, part);
  }
  return tree;
}

FolderNode* FolderTreeInsert(FolderNode* tree, LPCWSTR path) {
  int length = lstrlenW(path);
  if (length >= MAX_PATH) return tree;
  // The parent is the text before the last backslash, the name the text after it.
  int split = length;
  while (split > 0 && path[split - 1] != u'\\') --split;
  LPCWSTR name = path + split;
  if (*name == 0) return tree;
  WCHAR parent[MAX_PATH];
  lstrcpynW(parent, path, split > 0 ? split : 1);

  bool topLevel = true;
  for (const WCHAR* rest = parent; *rest != 0; ++rest) topLevel = topLevel && *rest == u'\\';
  if (topLevel) {
    if (tree == nullptr) return NewNode(name);
    AppendTopLevel(tree, name);
    return tree;
  }
  FolderNode* found = FindFolder(tree, parent);
  if (found != nullptr) InsertChild(found, name);
  return tree;
}

void FolderTreeFree(FolderNode* tree) {
  while (tree != nullptr) {
    FolderNode* next = tree->Next;
    FolderTreeFree(tree->Child);
    std::free(tree);
    tree = next;
  }
}
