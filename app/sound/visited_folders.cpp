// The walk's table of listed folders: digests first, volume and file index on a tie.
#include "app/sound/visited_folders.h"

#include <cstdint>
#include <cstdlib>

#include "corv/files.h"

// One listed folder: its digest, its place in the walk's queue and, once a tie needed
// it, which real folder it is.
struct VisitedFolder {
  bool used;
  DWORD oid;
  int index;
  bool identityTried;
  bool identityKnown;
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
};

namespace {

constexpr size_t FirstCapacity = 256;

// Which real folder a device path leads to; false when it cannot be told.
bool IdentifyFolder(LPCWSTR path, VisitedFolder& folder) {
  folder.identityTried = true;
  folder.identityKnown = false;
  HANDLE handle = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(handle, &information)) {
    folder.identityKnown = true;
    folder.volume = information.dwVolumeSerialNumber;
    folder.indexHigh = information.nFileIndexHigh;
    folder.indexLow = information.nFileIndexLow;
  }
  CloseHandle(handle);
  return folder.identityKnown;
}

bool SameRealFolder(VisitedFolder& earlier, VisitedFolder& folder, WalkPathAt pathAt,
                    const void* walk) {
  if (!earlier.identityTried) IdentifyFolder(pathAt(walk, earlier.index), earlier);
  if (!folder.identityTried) IdentifyFolder(pathAt(walk, folder.index), folder);
  return earlier.identityKnown && folder.identityKnown && earlier.volume == folder.volume &&
         earlier.indexHigh == folder.indexHigh && earlier.indexLow == folder.indexLow;
}

size_t SlotOf(DWORD oid, size_t capacity) {
  return static_cast<size_t>((uint64_t{oid} * 0x9E3779B97F4A7C15u) >> 40) & (capacity - 1);
}

void Place(VisitedFolders& visited, const VisitedFolder& folder) {
  size_t slot = SlotOf(folder.oid, visited.capacity);
  while (visited.slots[slot].used) slot = (slot + 1) & (visited.capacity - 1);
  visited.slots[slot] = folder;
  ++visited.count;
}

bool Grow(VisitedFolders& visited) {
  size_t capacity = visited.capacity == 0 ? FirstCapacity : visited.capacity * 2;
  auto* slots = static_cast<VisitedFolder*>(std::calloc(capacity, sizeof(VisitedFolder)));
  if (slots == nullptr) return false;
  VisitedFolders grown{slots, capacity, 0};
  for (size_t slot = 0; slot < visited.capacity; ++slot) {
    if (visited.slots[slot].used) Place(grown, visited.slots[slot]);
  }
  std::free(visited.slots);
  visited = grown;
  return true;
}

}  // namespace

bool VisitFirstTime(VisitedFolders& visited, WalkPathAt pathAt, const void* walk, int index,
                    DWORD oid) {
  VisitedFolder folder{true, oid, index, false, false, 0, 0, 0};
  if (visited.capacity > 0) {
    for (size_t slot = SlotOf(oid, visited.capacity); visited.slots[slot].used;
         slot = (slot + 1) & (visited.capacity - 1)) {
      VisitedFolder& earlier = visited.slots[slot];
      if (earlier.oid == oid && SameRealFolder(earlier, folder, pathAt, walk)) return false;
    }
  }
  if (visited.count * 2 >= visited.capacity && !Grow(visited)) return true;
  Place(visited, folder);
  return true;
}

void VisitedFree(VisitedFolders& visited) {
  std::free(visited.slots);
  visited = VisitedFolders{};
}
