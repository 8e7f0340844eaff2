/*
 * Keeps pending notifications, event registrations and daemon state in SQLite tables over one
 * connection. The constructor opens the connection and makes the tables. After that, each
 * operation hands a callback to write or read, which may run it several times while the database
 * is busy and then turns the SQLite code into a StoreResult or a bool. Callbacks therefore have to
 * be repeatable: they reset or overwrite their output on each run. If opening failed, the
 * connection stays closed and later operations fail at once without touching the database.
 */
#include "notify/notification_store.h"

#include <sqlite3.h>

#include "base/device.h"
#include "base/device_log.h"
#include "base/unicode.h"

namespace corv::notify {
namespace {

// In notify_events, application keeps the name as the caller wrote it, while folded is its
// case-folded form and carries the uniqueness. IF NOT EXISTS lets two processes that both found
// tables missing run this one after the other.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS notify_pending (
  handle INTEGER PRIMARY KEY AUTOINCREMENT,
  application TEXT,
  arguments TEXT NOT NULL DEFAULT '',
  start_local TEXT,
  end_local TEXT
);
CREATE TABLE IF NOT EXISTS notify_events (
  application TEXT NOT NULL,
  folded TEXT NOT NULL,
  event INTEGER NOT NULL,
  PRIMARY KEY (folded, event)
);
CREATE TABLE IF NOT EXISTS notify_state (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

using sqlite::Connection;
using sqlite::Query;
using sqlite::Transaction;

// Parameters 1 to 4 must keep this order in the SQL of both add and replace. The handle is not
// bound here, since add lets SQLite choose it and replace binds it as ?5.
void bind_row(Query& statement, const PendingNotification& row) {
  statement.bind(1, row.application)
      .bind(2, row.arguments)
      .bind(3, row.start_local)
      .bind(4, row.end_local);
}

// Reads by column position, so each SELECT or RETURNING list that feeds it must name handle,
// application, arguments, start_local, end_local in that order.
PendingNotification read_row(Query& statement) {
  PendingNotification row;
  row.handle = statement.integer(0);
  row.has_application = !statement.is_null(1);
  row.application = statement.wide_text(1);
  row.arguments = statement.wide_text(2);
  row.start_local = statement.text(3);
  row.end_local = statement.text(4);
  return row;
}

}  // namespace

// SQLite creates a missing database file but not its folder, so the folder comes first. A retry
// after a busy result skips the open when the connection is already there.
NotificationStore::NotificationStore() {
  ensure_device_folder();
  std::string path = registry_database().string();
  int result = sqlite::retry_while_busy([&] {
    if (!connection_.is_open()) {
      int opened = connection_.open(path);
      if (opened != SQLITE_OK) return opened;
    }
    // The tables are made once per database; later connections only see that they exist.
    {
      // This check spares later connections the write lock. With two of the three tables present
      // the count is 2, so the schema runs and adds the third. A new table needs its name in this
      // list and a higher number below, or existing databases would never get it.
      Query existing(
          connection_.query("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                            "('notify_pending', 'notify_events', 'notify_state')"));
      if (existing.step() == SQLITE_ROW && existing.integer(0) == 3) return SQLITE_OK;
    }
    return sqlite::run_once(connection_, Transaction::immediate,
                            [](Connection& connection) { return connection.execute(kSchema); });
  });
  if (result != SQLITE_OK) {
    report("open", result);
    // Closing makes is_open false, which is how callers and the later operations learn of the
    // failure.
    connection_.close();
  }
}

NotificationStore::~NotificationStore() = default;

void NotificationStore::report(const char* operation, int result) {
  LogLine("notify.store.error")
      .add("operation", operation)
      .add("sqlite", static_cast<int64_t>(result))
      .add("message", sqlite::describe(result))
      .write();
}

// Runs work(connection) -> SQLite result in one BEGIN IMMEDIATE transaction, repeating it
// while the database is busy. work returns SQLITE_NOTFOUND for "no such row", which
// rolls back and gives not_found.
template <typename Work>
StoreResult NotificationStore::write(const char* operation, Work&& work) {
  if (!connection_.is_open()) return StoreResult::failed;
  // work is passed as an lvalue, not forwarded, because it may be called again. IMMEDIATE takes
  // the write lock at the start, so a competing writer shows up as busy before work has run.
  int result = sqlite::retry_while_busy(
      [&] { return sqlite::run_once(connection_, Transaction::immediate, work); });
  if (result == SQLITE_OK) return StoreResult::ok;
  // A missing row is an ordinary answer and is not logged as an error.
  if (result == SQLITE_NOTFOUND) return StoreResult::not_found;
  report(operation, result);
  return StoreResult::failed;
}

// Runs the reading work(connection) -> SQLite result, repeating it while the database is
// busy; false, logged, when it fails.
template <typename Work>
bool NotificationStore::read(const char* operation, Work&& work) {
  if (!connection_.is_open()) return false;
  int result = sqlite::retry_while_busy(
      [&] { return sqlite::run_once(connection_, Transaction::none, work); });
  if (result == SQLITE_OK) return true;
  report(operation, result);
  return false;
}

StoreResult NotificationStore::add(const PendingNotification& notification, int64_t* handle) {
  return write("add", [&](Connection& connection) {
    Query insert = connection.query(
        "INSERT INTO notify_pending (application, arguments, start_local, end_local) "
        "VALUES (?1, ?2, ?3, ?4)");
    bind_row(insert, notification);
    int result = insert.step();
    // Set before the transaction commits, so the handle counts only when add returns ok; a
    // repeated run overwrites it.
    if (result == SQLITE_DONE) *handle = connection.last_insert_rowid();
    return result;
  });
}

StoreResult NotificationStore::replace(int64_t handle, const PendingNotification& notification) {
  return write("replace", [&](Connection& connection) {
    Query update = connection.query(
        "UPDATE notify_pending SET application = ?1, arguments = ?2, "
        "start_local = ?3, end_local = ?4 WHERE handle = ?5");
    bind_row(update, notification);
    update.bind(5, handle);
    int result = update.step();
    // An UPDATE that matches no row still ends in SQLITE_DONE. SQLite counts matched rows even
    // when the values stay the same, so 0 changes means the handle is gone.
    if (result == SQLITE_DONE && connection.changes() == 0) return SQLITE_NOTFOUND;
    return result;
  });
}

StoreResult NotificationStore::remove(int64_t handle, PendingNotification* removed) {
  return write("remove", [&](Connection& connection) {
    Query erase = connection.query(
        "DELETE FROM notify_pending WHERE handle = ?1 "
        "RETURNING handle, application, arguments, start_local, end_local");
    erase.bind(1, handle);
    int result = erase.step();
    // RETURNING yields a row for a deleted record, so SQLITE_DONE on the first step means nothing
    // matched.
    if (result == SQLITE_DONE) return SQLITE_NOTFOUND;
    if (result != SQLITE_ROW) return result;
    if (removed != nullptr) *removed = read_row(erase);
    // The handle is the primary key, so there is at most one row, and this step runs the statement
    // to its end.
    return erase.step();
  });
}

StoreResult NotificationStore::take(const PendingNotification& seen, PendingNotification* removed) {
  return write("take", [&](Connection& connection) {
    // A NULL start_local compares as an empty string, because a plain = with NULL never matches;
    // the cast lets a blob compare as text. If seen held 08:00 and the row now says 09:00, nothing
    // is deleted and the result is not_found.
    Query erase = connection.query(
        "DELETE FROM notify_pending WHERE handle = ?1 "
        "AND CAST(coalesce(start_local, '') AS TEXT) = ?2 "
        "RETURNING handle, application, arguments, start_local, end_local");
    erase.bind(1, seen.handle).bind(2, seen.start_local);
    int result = erase.step();
    if (result == SQLITE_DONE) return SQLITE_NOTFOUND;
    if (result != SQLITE_ROW) return result;
    // Only the start time is compared, so the arguments may have changed since seen was read;
    // removed holds the current ones.
    if (removed != nullptr) *removed = read_row(erase);
    return erase.step();
  });
}

std::vector<PendingNotification> NotificationStore::pending() {
  std::vector<PendingNotification> rows;
  read("pending", [&](Connection& connection) {
    // Drops rows collected by an earlier run that ended busy, which would otherwise appear twice.
    rows.clear();
    Query select = connection.query(
        "SELECT handle, application, arguments, start_local, end_local "
        "FROM notify_pending ORDER BY handle");
    int result;
    while ((result = select.step()) == SQLITE_ROW) rows.push_back(read_row(select));
    return result;
  });
  return rows;
}

StoreResult NotificationStore::register_event(const std::u16string& application, int64_t event) {
  std::string folded = fold_case_utf8(to_utf8(application));
  return write("event", [&](Connection& connection) {
    if (event == 0) {
      // Removing an application that has no registrations also ends in SQLITE_DONE, so it is not
      // reported as not_found.
      Query erase = connection.query("DELETE FROM notify_events WHERE folded = ?1");
      return erase.bind(1, folded).step();
    }
    // A repeat with different case folds to the same key and is ignored, so the first spelling
    // stays.
    Query insert = connection.query(
        "INSERT OR IGNORE INTO notify_events (application, folded, event) "
        "VALUES (?1, ?2, ?3)");
    return insert.bind(1, application).bind(2, folded).bind(3, event).step();
  });
}

std::vector<EventRegistration> NotificationStore::events() {
  std::vector<EventRegistration> rows;
  read("events", [&](Connection& connection) {
    rows.clear();
    Query select =
        connection.query("SELECT application, event FROM notify_events ORDER BY event, folded");
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
      rows.push_back({select.wide_text(0), select.integer(1)});
    }
    return result;
  });
  return rows;
}

std::vector<std::u16string> NotificationStore::applications_for(int64_t event) {
  std::vector<std::u16string> applications;
  // The names can be moved out because events() returns a temporary vector that lives until the
  // loop ends. They come in folded order.
  for (EventRegistration& registration : events()) {
    if (registration.event == event) applications.push_back(std::move(registration.application));
  }
  return applications;
}

// An empty optional means either that the key has no row or that the read failed; the failure is
// only logged.
std::optional<std::string> NotificationStore::state(const std::string& key) {
  std::optional<std::string> value;
  read("state", [&](Connection& connection) {
    value.reset();
    Query select = connection.query("SELECT value FROM notify_state WHERE key = ?1");
    int result = select.bind(1, key).step();
    if (result == SQLITE_ROW) value = select.text(0);
    return result;
  });
  return value;
}

StoreResult NotificationStore::set_state(const std::string& key, const std::string& value) {
  return write("state", [&](Connection& connection) {
    // One statement covers both a new and an existing key, so no lookup is needed first.
    Query upsert = connection.query(
        "INSERT INTO notify_state (key, value) VALUES (?1, ?2) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    return upsert.bind(1, key).bind(2, value).step();
  });
}

}  // namespace corv::notify
