// BuildSleepList: the list the sleep player plays, from what the sleep settings name.
#include "app/sound/play_list.h"
#include "corv/files.h"

PlayListEntry* BuildSleepList(int pathType, LPCWSTR path) {
  if (path == nullptr) return nullptr;
  switch (pathType) {
    case SleepPathFolder:
      return ScanFolderPlayList(path);
    case SleepPathPlaylist:
      return ReadAsxPlayList(path);
    case SleepPathFile:
      // The file's type is not tested: the player tells when it does not play.
      if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return nullptr;
      return PlayListNewEntry(path, 0);
    default:
      return nullptr;
  }
}
