/*
 * Decides whether a starting process may use the device folder, and creates private folders.
 * device_folder_refusal finds the first reason against the folder, and
 * refuse_untrusted_device_folder turns it into a message and exit code 1.
 * refuse_unwritable_run_folder does the same after a trial write in the run folder.
 */
#include "base/device_trust.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/device.h"

namespace corv {
namespace fs = std::filesystem;
namespace {

// The device's own entries that must be the user's and never links.
constexpr const char* kOwnEntries[] = {
    "run", "log.jsonl", "registry.db", "registry.db-wal", "registry.db-shm", "device.conf"};

// The mask drops the file type bits: 040755 prints as "0755".
std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

std::string device_folder_refusal() {
  fs::path folder = device_folder();
  if (folder.empty()) return "this account has no home folder for the default device";
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    return errno == ENOENT ? std::string() : folder.string() + " cannot be read";
  }
  if (!S_ISDIR(info.st_mode)) return folder.string() + " is not a folder";
  if (info.st_uid != ::geteuid()) {
    return folder.string() + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  }
  // Write permission for group or others is enough to refuse: 0775 fails, while 0755 passes.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return folder.string() + " may be written by other users (mode " + octal(info.st_mode) + ")";
  }
  for (const char* name : kOwnEntries) {
    fs::path entry = folder / name;
    struct stat own {};
    // An entry that is not there yet is no reason to refuse. lstat looks at a link itself, where
    // stat would report its target.
    if (::lstat(entry.c_str(), &own) != 0) continue;
    if (S_ISLNK(own.st_mode)) return entry.string() + " is a symbolic link";
    if (own.st_uid != ::geteuid()) return entry.string() + " belongs to another user";
  }
  return {};
}

void refuse_untrusted_device_folder(const char* program) {
  std::string refusal = device_folder_refusal();
  if (refusal.empty()) return;
  std::fprintf(stderr,
               "%s: refusing the device folder: %s. A device folder must be yours alone "
               "(set CORV_DEVICE to another one).\n",
               program, refusal.c_str());
  std::exit(1);
}

void refuse_unwritable_run_folder(const char* program) {
  ensure_device_folder();
  fs::path probe = device_run_folder() / (".write-test." + std::to_string(::getpid()));
  int file = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = file >= 0 && ::write(file, "x", 1) == 1;
  // The cause of a failed open or write is kept before close and unlink can overwrite errno.
  int cause = errno;
  if (file >= 0) {
    // close comes first in the condition so that it runs even after a failed write; it can itself
    // report a write error that came late.
    written = ::close(file) == 0 && written;
    ::unlink(probe.c_str());
  }
  if (written) return;
  std::fprintf(stderr, "%s: the device's run folder %s cannot be written (%s); not starting\n",
               program, device_run_folder().c_str(), std::strerror(cause));
  std::exit(1);
}

void make_private_folder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0) return;
  // Owner, mode and change all go through one descriptor, so they concern the same folder even if
  // the path is replaced meanwhile. A folder of ours with mode 0755 becomes 0700.
  int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) return;
  struct stat info {};
  if (::fstat(opened, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
    ::fchmod(opened, 0700);
  }
  ::close(opened);
}

fs::path account_home() {
  // getpwuid_r puts the entry's strings in this buffer, so it must outlive found; the returned
  // path holds its own copy.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return {};
  }
  return found->pw_dir;
}

}  // namespace corv
