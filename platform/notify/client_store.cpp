#include "notify/client_store.h"

#include <pthread.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "base/device.h"

namespace corv::notify {
namespace {

struct Shared {
  std::mutex mutex;
  std::unique_ptr<NotificationStore> store;
  std::string path;  // the database store has open
  dev_t device = 0;  // which file that was: a database removed or replaced since is
  ino_t inode = 0;   // another one, and the old connection would write into the void
};

// The identity of the file at path now; false when there is none.
bool file_identity(const std::string& path, dev_t& device, ino_t& inode) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  device = status.st_dev;
  inode = status.st_ino;
  return true;
}

void lock_before_fork();
void unlock_after_fork();

Shared& shared() {
  // Never destroyed: a program's own static destructors may still make a call.
  static Shared* instance = [] {
    auto* made = new Shared;
    pthread_atfork(lock_before_fork, unlock_after_fork, unlock_after_fork);
    return made;
  }();
  return *instance;
}

void lock_before_fork() {
  shared().mutex.lock();
  shared().store.reset();
}

void unlock_after_fork() { shared().mutex.unlock(); }

}  // namespace

ClientStore::ClientStore() : lock_(shared().mutex) {
  Shared& state = shared();
  std::string path = registry_database().string();
  dev_t device = 0;
  ino_t inode = 0;
  bool there = file_identity(path, device, inode);
  // A store that could not open is tried again at the next call.
  if (!state.store || !state.store->is_open() || state.path != path || !there ||
      device != state.device || inode != state.inode) {
    state.store.reset();
    state.store = std::make_unique<NotificationStore>();
    state.path = path;
    file_identity(path, state.device, state.inode);
  }
  store_ = state.store.get();
}

}  // namespace corv::notify
