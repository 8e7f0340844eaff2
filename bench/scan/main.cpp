// corv-bench-scan: the sleep list's folder scan and the sound chooser's scan over a tree
// of 20,000 files in 2,000 folders on a throw-away device, against find plus sort over the
// same host tree. The three take turns and each keeps its best run; a scan that did not
// find every sound misses.
//
//   corv-bench-scan [RUNS]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/dialogs/sound_chooser_scan.h"
#include "app/sound/play_list.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int FolderCount = 2000;
constexpr int FilesPerFolder = 10;
constexpr int SoundsPerFolder = 7;
constexpr int SoundCount = FolderCount * SoundsPerFolder;
// What the two scans may cost against find plus sort.
constexpr double TargetRatio = 1.5;

// 2,000 folders in 200 groups of ten, each with ten files, seven of them sounds.
void make_tree(const fs::path& top) {
  const char* extensions[] = {".mp3", ".ogg", ".wav", ".MP3", ".txt",
                              ".jpg", ".mp3", ".Wav", ".asx", ".ogg"};
  for (int folder = 0; folder < FolderCount; ++folder) {
    fs::path path =
        top / ("group " + std::to_string(folder / 10)) / ("album " + std::to_string(folder));
    fs::create_directories(path);
    for (int file = 0; file < FilesPerFolder; ++file) {
      std::ofstream(path / ("track " + std::to_string((folder * 7919 + file * 104729) % 100000) +
                            extensions[file]));
    }
  }
}

// Milliseconds one run of work took.
double time_ms(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

int count_and_free(PlayListEntry* list) {
  int count = 0;
  for (PlayListEntry* entry = list; entry != nullptr; entry = entry->Next) ++count;
  PlayListFree(list);
  return count;
}

// find TOP -type f ( -iname '*.mp3' -o ... ) | sort, its output thrown away.
void find_and_sort(const fs::path& top) {
  std::string script = "find '" + top.string() +
                       "' -type f \\( -iname '*.mp3' -o -iname '*.ogg' -o -iname '*.wav' \\) | "
                       "sort > /dev/null";
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return;
  int status = 0;
  waitpid(pid, &status, 0);
}

// One line per scan; a scan that found another number of sounds than the tree holds
// misses whatever its time, so a wrong result cannot look fast.
void report(const char* what, double figure, double peer, int found) {
  double ratio = figure / peer;
  bool meets = ratio <= TargetRatio && found == SoundCount;
  std::printf(
      "%-26s ours %7.1f ms   peer find+sort %7.1f ms   ratio %5.2f   target <= %.1f   %s"
      "   (found %d of %d sounds)\n",
      what, figure, peer, ratio, TargetRatio, meets ? "meets" : "misses", found, SoundCount);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string pattern = (fs::temp_directory_path() / "corv-bench-scan-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  fs::path device = pattern;
  ::setenv("CORV_DEVICE", device.c_str(), 1);
  fs::path top = device / "root" / "My Documents" / "Music";
  make_tree(top);
  fs::permissions(device, fs::perms::owner_all, fs::perm_options::replace);

  // The three take turns, so that each run of ours meets the load the peer's run met;
  // each keeps its best.
  int found = 0;
  int chosen = 0;
  double sleep_list = 1e300;
  double chooser = 1e300;
  double peer = 1e300;
  for (int run = 0; run < runs; ++run) {
    sleep_list =
        std::min(sleep_list,
                 time_ms([&] { found = count_and_free(ScanFolderPlayList(u"\\My Documents")); }));
    chooser =
        std::min(chooser, time_ms([&] { chosen = count_and_free(ScanForSounds(nullptr, false)); }));
    peer = std::min(peer, time_ms([&] { find_and_sort(top); }));
  }
  std::printf("tree: %d folders, %d files (%d sounds); the sleep list found %d, the chooser %d\n",
              FolderCount, FolderCount * FilesPerFolder, SoundCount, found, chosen);
  report("scan sleep list (sorted)", sleep_list, peer, found);
  report("scan chooser list", chooser, peer, chosen);

  std::error_code error;
  fs::remove_all(device, error);
  return 0;
}
