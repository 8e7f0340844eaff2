// Breadth-first walk through folder trees over the device's find calls.
#include "app/sound/folder_walk.h"

#include <cstdlib>

#include "corv/files.h"
#include "corv/text.h"

namespace {

constexpr int FirstQueueCapacity = 100;

using FolderPath = WCHAR[MAX_PATH];

// Folders waiting to be listed, in the order they were found.
struct FolderQueue {
  FolderPath* paths = nullptr;
  int capacity = 0;
  int count = 0;
};

bool QueueGrow(FolderQueue& queue) {
  int capacity = queue.capacity == 0 ? FirstQueueCapacity : queue.capacity * 2;
  void* grown = std::realloc(queue.paths, sizeof(FolderPath) * static_cast<size_t>(capacity));
  if (grown == nullptr) return false;
  queue.paths = static_cast<FolderPath*>(grown);
  queue.capacity = capacity;
  return true;
}

bool QueuePush(FolderQueue& queue, LPCWSTR path) {
  if (queue.count == queue.capacity && !QueueGrow(queue)) return false;
  lstrcpynW(queue.paths[queue.count++], path, MAX_PATH);
  return true;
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
  bool going = true;
  for (int index = 0; going && index < rootCount; ++index) going = QueuePush(queue, roots[index]);

  for (int next = 0; going && next < queue.count; ++next) {
    // The folder is copied out: pushing may move the queue.
    WCHAR folder[MAX_PATH];
    lstrcpyW(folder, queue.paths[next]);
    WCHAR pattern[MAX_PATH];
    if (!JoinPath(folder, u"*.*", pattern)) continue;
    WIN32_FIND_DATAW item;
    HANDLE find = FindFirstFileW(pattern, &item);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      WCHAR path[MAX_PATH];
      if (!JoinPath(folder, item.cFileName, path)) continue;
      if ((item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        going = QueuePush(queue, path);
      } else if (wanted(item.cFileName)) {
        going = found(path, context);
      }
    } while (going && FindNextFileW(find, &item));
    FindClose(find);
  }
  std::free(queue.paths);
}
