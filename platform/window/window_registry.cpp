/*
 * Shares this process's top-level windows with the other processes through small text files, and
 * reads theirs. A writer claims its lock file first and then replaces its list whole; a reader
 * tries that lock before it reads a list, and deletes the files of a process whose lock it can
 * take. Titles and class names are escaped on the way out and restored on the way in, so one line
 * stays one window. The claimed lock is the state kept in memory between calls; questions about
 * other processes go to the disk each time. The foreground window is one more file, written and
 * read without any claim.
 */
#include "window/window_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

#include "base/device.h"
#include "base/unicode.h"
#include "window/window_system.h"

namespace corv::window {
namespace fs = std::filesystem;

namespace {

constexpr const char* LockSuffix = ".lock";
constexpr const char* ListSuffix = ".windows";

// The lock this process holds for its whole life. Never destroyed, as the exit handler
// that removes the files may run after static destructors.
struct ProcessLock {
  // -1 while no lock is held.
  int descriptor = -1;
  // The pid that took the lock. A forked child inherits this record, and the mismatch with its own
  // pid tells it that the lock is its parent's.
  pid_t owner = 0;
  // Where the lock was taken, so that the files are removed from there even when the device folder
  // has changed since.
  fs::path folder;
};

ProcessLock& process_lock() {
  static ProcessLock* lock = new ProcessLock;
  return *lock;
}

fs::path process_file(const fs::path& folder, pid_t process, const char* suffix) {
  return folder / (std::to_string(process) + suffix);
}

fs::path process_file(pid_t process, const char* suffix) {
  return process_file(windows_folder(), process, suffix);
}

// Works on UTF-8 bytes: those of a multi-byte character are all 0x80 or above, so none is mistaken
// for a separator. '%' is escaped too, or unescape() could not tell a literal one from its own
// marks: "50%<tab>A" becomes "50%25%09A".
std::string escape(std::u16string_view text) {
  std::string utf8 = to_utf8(text);
  std::string escaped;
  for (char c : utf8) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      static constexpr char digits[] = "0123456789ABCDEF";
      escaped += '%';
      escaped += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
      escaped += digits[static_cast<unsigned char>(c) & 0xF];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::u16string unescape(std::string_view text) {
  std::string utf8;
  for (size_t at = 0; at < text.size(); ++at) {
    // Both digits must be there; a '%' too near the end is kept as it is.
    if (text[at] == '%' && at + 2 < text.size()) {
      unsigned value = 0;
      auto [end, error] = std::from_chars(text.data() + at + 1, text.data() + at + 3, value, 16);
      // The end is checked as well, since "%4G" parses as 4 and stops at the G. Such a '%' stays
      // literal.
      if (error == std::errc() && end == text.data() + at + 3) {
        utf8 += static_cast<char>(value);
        at += 2;
        continue;
      }
    }
    utf8 += text[at];
  }
  return to_utf16(utf8);
}

// Writes a file beside its final name and renames it over, so readers see one or the other.
void replace_file(const fs::path& path, const std::string& content) {
  fs::path temporary = path;
  // The pid keeps two processes that replace the same file, as with "foreground", out of each
  // other's temporary.
  temporary += ".new" + std::to_string(::getpid());
  int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return;
  bool written =
      ::write(file, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  ::close(file);
  // A short write counts as a failure, so a cut-off list never takes the final name and the
  // earlier file stays. Callers are not told.
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}

// A file that can't be opened reads as an empty string, which gives no entries and no foreground
// window.
std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Lines that don't parse are skipped and the rest kept. In "4096<tab>Edit<tab>Notes" the tabs are
// at 4 and 9, so the class is the 4 characters from 5 and the title starts at 10. The title needs
// no end mark, as its own tabs are escaped.
std::vector<TopLevelEntry> parse_entries(const std::string& content) {
  std::vector<TopLevelEntry> entries;
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    size_t first = line.find('\t');
    size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) continue;
    TopLevelEntry entry;
    auto [end, error] = std::from_chars(line.data(), line.data() + first, entry.handle);
    if (error != std::errc() || end != line.data() + first) continue;
    entry.class_name = unescape(std::string_view(line).substr(first + 1, second - first - 1));
    entry.title = unescape(std::string_view(line).substr(second + 1));
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The file named by the bare pid is the socket. Files that don't exist are passed over, so this
// also serves a process that left only some of them.
void remove_files_of(const fs::path& folder, pid_t process) {
  ::unlink(process_file(folder, process, ListSuffix).c_str());
  ::unlink((folder / std::to_string(process)).c_str());
  ::unlink(process_file(folder, process, LockSuffix).c_str());
}

void remove_files_of(pid_t process) { remove_files_of(windows_folder(), process); }

}  // namespace

fs::path windows_folder() {
  fs::path folder = device_run_folder() / "windows";
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    ensure_device_folder();
    ::mkdir(folder.c_str(), 0700);
  }
  return folder;
}

// Cheap to call before each write: a claim already held by this process in this folder returns at
// once.
bool claim_process_entry() {
  ProcessLock& held = process_lock();
  pid_t self = ::getpid();
  fs::path folder = windows_folder();
  if (held.descriptor >= 0 && held.owner == self && held.folder == folder) return true;
  // A forked child, or the same process on another device (a test's next one), starts
  // afresh; closing an inherited copy leaves the parent's lock held.
  if (held.descriptor >= 0) ::close(held.descriptor);
  held.descriptor = -1;
  fs::path lock_path = process_file(folder, self, LockSuffix);
  // Files of an earlier process with the same pid are stale.
  remove_files_of(folder, self);
  // Locked before it takes its name, so a reader never finds it unlocked and takes this
  // process for dead.
  fs::path unnamed = lock_path;
  unnamed += ".new";
  int lock = ::open(unnamed.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (lock < 0) return false;
  // The flock belongs to the open file and not to its name, so it survives the rename.
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0 || ::rename(unnamed.c_str(), lock_path.c_str()) != 0) {
    ::unlink(unnamed.c_str());
    ::close(lock);
    return false;
  }
  // Kept open on purpose: closing the last copy would release the lock and make this process look
  // dead.
  held.descriptor = lock;
  held.owner = self;
  held.folder = folder;
  return true;
}

// An empty list is written too, so the last window's line disappears while the process still
// counts as alive.
void write_process_entry(const std::vector<TopLevelEntry>& entries) {
  if (!claim_process_entry()) return;
  std::string content;
  for (const TopLevelEntry& entry : entries) {
    content += std::to_string(entry.handle) + '\t' + escape(entry.class_name) + '\t' +
               escape(entry.title) + '\n';
  }
  replace_file(process_file(::getpid(), ListSuffix), content);
}

void remove_process_entry() {
  ProcessLock& held = process_lock();
  // A forked child that exits must not remove its parent's files.
  if (held.descriptor < 0 || held.owner != ::getpid()) return;
  remove_files_of(held.folder, held.owner);
  ::close(held.descriptor);
  held.descriptor = -1;
}

bool process_alive(pid_t process) {
  if (process <= 0) return false;
  // Answered without the lock file, which this process may not have made yet.
  if (process == ::getpid()) return true;
  int lock = ::open(process_file(process, LockSuffix).c_str(), O_RDONLY | O_CLOEXEC);
  if (lock < 0) {
    // No lock file: no such process with windows; a list left without one is stale too.
    ::unlink(process_file(process, ListSuffix).c_str());
    return false;
  }
  // A shared lock is asked for, so two readers that try at once don't take each other for the
  // owner. EWOULDBLOCK means the exclusive lock is held and the process lives.
  bool alive = ::flock(lock, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (!alive) remove_files_of(process);
  ::close(lock);
  return alive;
}

std::vector<TopLevelEntry> other_processes_windows() {
  // Pids are gathered first and tested after the folder is closed, as process_alive() may delete
  // files from it.
  std::vector<pid_t> processes;
  pid_t self = ::getpid();
  if (DIR* folder = ::opendir(windows_folder().c_str())) {
    while (dirent* item = ::readdir(folder)) {
      std::string_view name = item->d_name;
      std::string_view suffix = ListSuffix;
      // This also leaves out the temporaries of replace_file(), such as "812.windows.new812", and
      // a bare ".windows".
      if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
      pid_t process = 0;
      auto digits = name.substr(0, name.size() - suffix.size());
      auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), process);
      if (error != std::errc() || end != digits.data() + digits.size()) continue;
      if (process != self) processes.push_back(process);
    }
    ::closedir(folder);
  }
  // readdir gives no fixed order; sorting makes a search with several matches give the same answer
  // each time.
  std::sort(processes.begin(), processes.end());
  std::vector<TopLevelEntry> found;
  for (pid_t process : processes) {
    if (!process_alive(process)) continue;
    for (TopLevelEntry& entry : parse_entries(read_whole(process_file(process, ListSuffix)))) {
      // A list names only its own process's windows.
      if (handle_process(reinterpret_cast<HWND>(entry.handle)) == process) {
        found.push_back(std::move(entry));
      }
    }
  }
  return found;
}

// The lock is tried before the list is read, so a dead process's leftover list can't answer yes.
// Lists hold top-level windows, so another process's child window is not found.
bool foreign_window_listed(HWND window) {
  pid_t process = handle_process(window);
  if (!process_alive(process)) return false;
  for (const TopLevelEntry& entry : parse_entries(read_whole(process_file(process, ListSuffix)))) {
    if (entry.handle == handle_value(window)) return true;
  }
  return false;
}

void write_foreground(HWND window) {
  replace_file(windows_folder() / "foreground", std::to_string(handle_value(window)) + '\n');
}

HWND read_foreground() {
  std::string content = read_whole(windows_folder() / "foreground");
  uintptr_t value = 0;
  // The end is not checked, because the number is followed by a line break. A missing, empty or
  // unreadable file and a stored 0 all mean no foreground window.
  auto [end, error] = std::from_chars(content.data(), content.data() + content.size(), value);
  (void)end;
  if (error != std::errc() || value == 0) return nullptr;
  return reinterpret_cast<HWND>(value);
}

}  // namespace corv::window
