#include "base/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

namespace corv {
namespace {

constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM |
                                   IN_CLOSE_WRITE | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF |
                                   IN_ONLYDIR;

struct WatchedFile {
  int watch = -1;       // the folder's watch, -1 while it has none
  bool changed = true;  // an event for it came since the last question
};

struct Watches {
  std::mutex mutex;
  int inotify = -2;                          // -2: not made yet; -1: could not be made
  std::map<std::string, WatchedFile> files;  // by full path
};

Watches& watches() {
  static Watches instance;
  return instance;
}

// Marks every file of the folder whose watch reported `name` (empty: the folder itself).
void mark(Watches& state, int watch, const std::string& name, bool folder_gone) {
  for (auto& [path, file] : state.files) {
    if (file.watch != watch) continue;
    if (folder_gone) {
      file.watch = -1;
      file.changed = true;
    } else if (name.empty() || std::filesystem::path(path).filename() == name) {
      file.changed = true;
    }
  }
}

void drain(Watches& state) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t length = ::read(state.inotify, buffer, sizeof buffer);
    if (length <= 0) return;
    for (char* at = buffer; at < buffer + length;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      bool folder_gone = (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0;
      // An overflowed queue lost events: anything may have changed.
      if (event->mask & IN_Q_OVERFLOW) {
        for (auto& entry : state.files) entry.second.changed = true;
        continue;
      }
      mark(state, event->wd, event->len > 0 ? event->name : "", folder_gone);
    }
  }
}

}  // namespace

bool file_may_have_changed(const std::filesystem::path& file) {
  Watches& state = watches();
  std::lock_guard lock(state.mutex);
  if (state.inotify == -2) state.inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (state.inotify < 0) return true;
  drain(state);
  WatchedFile& watched = state.files[file.string()];
  if (watched.watch < 0) {
    // A folder that comes back gets a new watch; until then every question says yes.
    watched.watch = ::inotify_add_watch(state.inotify, file.parent_path().c_str(), kFolderEvents);
    watched.changed = true;
  }
  bool changed = watched.changed;
  watched.changed = watched.watch < 0;
  return changed;
}

}  // namespace corv
