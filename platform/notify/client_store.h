// The notification store that the client calls of one process share: one connection per
// process rather than one per call. It is opened on first use, opened again when
// CORV_DEVICE names another device or its database file was removed or replaced, and
// closed before a fork (an SQLite connection must never be used on both sides of one). Holding a ClientStore holds the store's lock, so
// any thread may make the calls; keep it no longer than the store is needed.
#pragma once

#include <mutex>

#include "notify/notification_store.h"

namespace corv::notify {

class ClientStore {
 public:
  ClientStore();
  ClientStore(const ClientStore&) = delete;
  ClientStore& operator=(const ClientStore&) = delete;

  NotificationStore& operator*() { return *store_; }
  NotificationStore* operator->() { return store_; }

 private:
  std::unique_lock<std::mutex> lock_;
  NotificationStore* store_;
};

}  // namespace corv::notify
