// Breadth-first walk through folder trees over the device's find calls.
#include "app/sound/folder_walk.h"

#include <cstdlib>

#include "app/sound/visited_folders.h"
#include "corv/files.h"
#include "corv/text.h"

namespace {

constexpr int FirstQueueCapacity = 100;

// A folder waiting to be listed, with the dwOID its parent's listing gave.
struct QueuedFolder {
  WCHAR path[MAX_PATH];
  DWORD oid;
  bool oidKnown;  // false for a root that no listing showed
};

// Folders waiting to be listed, in the order they were found; the listed ones stay.
struct FolderQueue {
  QueuedFolder* folders = nullptr;
  int capacity = 0;
  int count = 0;
};

bool QueueGrow(FolderQueue& queue) {
  int capacity = queue.capacity == 0 ? FirstQueueCapacity : queue.capacity * 2;
  void* grown = std::realloc(queue.folders, sizeof(QueuedFolder) * static_cast<size_t>(capacity));
  if (grown == nullptr) return false;
  queue.folders = static_cast<QueuedFolder*>(grown);
  queue.capacity = capacity;
  return true;
}

bool QueuePush(FolderQueue& queue, LPCWSTR path, DWORD oid, bool oidKnown) {
  if (queue.count == queue.capacity && !QueueGrow(queue)) return false;
  QueuedFolder& folder = queue.folders[queue.count++];
  lstrcpynW(folder.path, path, MAX_PATH);
  folder.oid = oid;
  folder.oidKnown = oidKnown;
  return true;
}

LPCWSTR QueuedPath(const void* queue, int index) {
  return static_cast<const FolderQueue*>(queue)->folders[index].path;
}

// A root as its own find shows it, for its dwOID; the device's root has no such entry. A
// root given with a trailing backslash is looked up without it.
bool RootDigest(LPCWSTR root, DWORD& oid) {
  WCHAR name[MAX_PATH];
  lstrcpynW(name, root, MAX_PATH);
  for (int length = lstrlenW(name); length > 1 && name[length - 1] == u'\\'; --length) {
    name[length - 1] = u'\0';
  }
  WIN32_FIND_DATAW item;
  HANDLE find = FindFirstFileW(name, &item);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  oid = item.dwOID;
  return (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// folder "\" name into output; false when the result is longer than a device path may be.
// A folder that already ends in a backslash (the root) gets no second one.
bool JoinPath(LPCWSTR folder, LPCWSTR name, WCHAR (&output)[MAX_PATH]) {
  int folderLength = lstrlenW(folder);
  bool separated = folderLength > 0 && folder[folderLength - 1] == u'\\';
  int length = folderLength + (separated ? 0 : 1) + lstrlenW(name);
  if (length > MAX_PATH - 1) return false;
  lstrcpyW(output, folder);
  if (!separated) lstrcatW(output, u"\\");
  lstrcatW(output, name);
  return true;
}

}  // namespace

void WalkFolderTrees(const WCHAR (*roots)[MAX_PATH], int rootCount, bool (*wanted)(LPCWSTR name),
                     FolderWalkFound found, void* context) {
  FolderQueue queue;
  VisitedFolders visited;
  bool going = true;
  for (int index = 0; going && index < rootCount; ++index) {
    DWORD oid = 0;
    bool oidKnown = RootDigest(roots[index], oid);
    going = QueuePush(queue, roots[index], oid, oidKnown);
  }

  for (int next = 0; going && next < queue.count; ++next) {
    // A linked-in folder may link back to a folder above it or be linked twice: each real
    // folder is listed once, by the first path that reached it.
    if (queue.folders[next].oidKnown &&
        !VisitFirstTime(visited, QueuedPath, &queue, next, queue.folders[next].oid)) {
      continue;
    }
    // The folder is copied out: pushing may move the queue.
    WCHAR folder[MAX_PATH];
    lstrcpyW(folder, queue.folders[next].path);
    WCHAR pattern[MAX_PATH];
    if (!JoinPath(folder, u"*.*", pattern)) continue;
    WIN32_FIND_DATAW item;
    HANDLE find = FindFirstFileW(pattern, &item);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      bool folderItem = (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (!folderItem && !wanted(item.cFileName)) continue;
      WCHAR path[MAX_PATH];
      if (!JoinPath(folder, item.cFileName, path)) continue;
      going = folderItem ? QueuePush(queue, path, item.dwOID, true) : found(path, context);
    } while (going && FindNextFileW(find, &item));
    FindClose(find);
  }
  std::free(queue.folders);
  VisitedFree(visited);
}
