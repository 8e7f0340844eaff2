#include "base/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace corv {
namespace {

constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM |
                                   IN_CLOSE_WRITE | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF |
                                   IN_ONLYDIR;

struct Entry {
  std::filesystem::path folder;  // watched for the file's events
  std::string name;              // the file's name in its folder
  int watch = -1;                // the folder's watch, -1 while it has none
  bool changed = true;           // an event for it came since the last question
};

struct Watches {
  std::mutex mutex;
  int inotify = -2;                           // -2: not made yet; -1: could not be made
  std::vector<Entry> files;                   // by token
  std::map<std::string, WatchedFile> tokens;  // by full path
};

Watches& watches() {
  static Watches& instance = *new Watches;  // never destroyed: read by threads at exit
  return instance;
}

// Marks every file of the folder whose watch reported `name` (null: the folder itself).
void mark(Watches& state, int watch, const char* name, bool folder_gone) {
  for (Entry& file : state.files) {
    if (file.watch != watch) continue;
    if (folder_gone) {
      file.watch = -1;
      file.changed = true;
    } else if (name == nullptr || file.name == name) {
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
        for (Entry& file : state.files) file.changed = true;
        continue;
      }
      mark(state, event->wd, event->len > 0 ? event->name : nullptr, folder_gone);
    }
  }
}

// The answer for one file from what has been read; the caller holds the lock.
bool take_answer(Watches& state, WatchedFile token) {
  if (state.inotify < 0 || token >= state.files.size()) return true;
  Entry& file = state.files[token];
  if (file.watch < 0) {
    // A folder that comes back gets a new watch; until then every question says yes.
    file.watch = ::inotify_add_watch(state.inotify, file.folder.c_str(), kFolderEvents);
    file.changed = true;
  }
  bool changed = file.changed;
  file.changed = file.watch < 0;
  return changed;
}

}  // namespace

WatchedFile watched_file(const std::filesystem::path& file) {
  Watches& state = watches();
  std::lock_guard lock(state.mutex);
  auto [found, made] = state.tokens.try_emplace(file.string(), state.files.size());
  if (made) state.files.push_back(Entry{file.parent_path(), file.filename().string()});
  return found->second;
}

bool file_may_have_changed(WatchedFile file) {
  Watches& state = watches();
  std::lock_guard lock(state.mutex);
  if (state.inotify == -2) state.inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (state.inotify < 0) return true;
  drain(state);
  return take_answer(state, file);
}

bool file_may_have_changed(const std::filesystem::path& file) {
  return file_may_have_changed(watched_file(file));
}

bool file_may_have_changed_without_reading(WatchedFile file) {
  Watches& state = watches();
  std::lock_guard lock(state.mutex);
  // Nothing was ever read: this is a first question, which reads.
  if (state.inotify == -2) state.inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return take_answer(state, file);
}

}  // namespace corv
