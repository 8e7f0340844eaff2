// The notification service's tables in the device's registry.db, shared by the client
// calls (CeSetUserNotificationEx ...), the daemon (corv-notifyd) and the device tools.
//
//   notify_pending  one row per pending one-shot notification; the handle is the row id,
//                   never reused (AUTOINCREMENT), so a stale handle can never name a newer
//                   notification. Times are device local times, "YYYY-MM-DDTHH:MM:SS.mmm".
//   notify_events   programs started at a system event (time change 1, zone change 12).
//   notify_state    what the daemon saw last: the clock offset, the zone, whether alarms
//                   can wake the machine.
//
// Each NotificationStore is one connection to the database, opened and retried the one
// way the device does (base/sqlite_database.h); every write is one BEGIN IMMEDIATE
// transaction, every value goes in through a bound parameter. A store belongs to one
// thread at a time: the daemon keeps one, the client calls share one per process
// (client_store.h), the tools make one per use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/sqlite_database.h"

namespace corv::notify {

struct PendingNotification {
  int64_t handle = 0;
  // Rows written by something other than the client calls may hold NULL or bad text:
  // has_application is false for a NULL application, start_local is the stored text.
  bool has_application = false;
  std::u16string application;
  std::u16string arguments;
  std::string start_local;
  std::string end_local;
};

struct EventRegistration {
  std::u16string application;
  int64_t event = 0;
};

// Result of a store operation.
enum class StoreResult { ok, not_found, failed };

class NotificationStore {
 public:
  // Opens the current device's registry.db and makes the tables when missing.
  NotificationStore();
  ~NotificationStore();
  NotificationStore(const NotificationStore&) = delete;
  NotificationStore& operator=(const NotificationStore&) = delete;

  bool is_open() const { return connection_.is_open(); }

  // A new row; its handle in *handle.
  StoreResult add(const PendingNotification& notification, int64_t* handle);
  // Rewrites the row with this handle; not_found when it is gone.
  StoreResult replace(int64_t handle, const PendingNotification& notification);
  // Deletes the row and hands back what it held; not_found when it is gone.
  StoreResult remove(int64_t handle, PendingNotification* removed);
  // Deletes the row only while it still holds the start time seen (a client may have
  // replaced it since), so a due notification is taken, and delivered, once.
  StoreResult take(const PendingNotification& seen, PendingNotification* removed);
  // Every pending row, by handle.
  std::vector<PendingNotification> pending();

  // Registers application for event (once per application and event, names compared
  // without regard to case); event 0 removes every registration of the application.
  StoreResult register_event(const std::u16string& application, int64_t event);
  std::vector<EventRegistration> events();
  std::vector<std::u16string> applications_for(int64_t event);

  std::optional<std::string> state(const std::string& key);
  StoreResult set_state(const std::string& key, const std::string& value);

 private:
  template <typename Work>
  StoreResult write(const char* operation, Work&& work);
  template <typename Work>
  bool read(const char* operation, Work&& work);
  void report(const char* operation, int result);

  sqlite::Connection connection_;
};

}  // namespace corv::notify
