#include "notify/client_store.h"

#include <pthread.h>

#include <memory>
#include <string>

#include "base/device.h"

namespace corv::notify {
namespace {

struct Shared {
  std::mutex mutex;
  std::unique_ptr<NotificationStore> store;
  std::string path;  // the database store has open
};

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
  // A store that could not open is tried again at the next call.
  if (!state.store || !state.store->is_open() || state.path != path) {
    state.store.reset();
    state.store = std::make_unique<NotificationStore>();
    state.path = path;
  }
  store_ = state.store.get();
}

}  // namespace corv::notify
