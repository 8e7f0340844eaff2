#include "notify/notification_store.h"

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <thread>

#include "base/device.h"
#include "base/device_log.h"
#include "base/unicode.h"

namespace corv::notify {
namespace {

// How long SQLite waits for another process's lock before giving up.
constexpr int kBusyTimeoutMilliseconds = 5000;
// Some SQLITE_BUSY results come back at once (a lock SQLite cannot wait for); a write is
// repeated until this deadline.
constexpr auto kRetryDeadline = std::chrono::seconds(10);
constexpr auto kRetryPause = std::chrono::milliseconds(10);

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

bool is_busy(int result) {
  int primary = result & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// One prepared statement, finalized when it goes out of scope. A failed prepare or bind
// is reported by step().
class Statement {
 public:
  Statement(sqlite3* database, const char* sql) {
    result_ = sqlite3_prepare_v2(database, sql, -1, &statement_, nullptr);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, int64_t number) {
    if (result_ == SQLITE_OK) result_ = sqlite3_bind_int64(statement_, index, number);
    return *this;
  }
  Statement& bind(int index, const std::string& text) {
    if (text.size() > INT_MAX) result_ = SQLITE_TOOBIG;
    if (result_ == SQLITE_OK) {
      result_ = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
    }
    return *this;
  }
  Statement& bind(int index, const std::u16string& text) { return bind(index, to_utf8(text)); }

  int step() { return result_ == SQLITE_OK ? sqlite3_step(statement_) : result_; }

  int64_t integer(int column) { return sqlite3_column_int64(statement_, column); }
  bool is_null(int column) { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::string text(int column) {
    const auto* bytes = sqlite3_column_text(statement_, column);
    if (bytes == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(bytes),
                       static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
  }
  std::u16string wide_text(int column) { return to_utf16(text(column)); }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int result_ = SQLITE_OK;
};

int execute(sqlite3* database, const char* sql) {
  return sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
}

// SQLITE_DONE and SQLITE_ROW are successes of a step.
int settle(int result) { return result == SQLITE_DONE || result == SQLITE_ROW ? SQLITE_OK : result; }

void bind_row(Statement& statement, const PendingNotification& row) {
  statement.bind(1, row.application)
      .bind(2, row.arguments)
      .bind(3, row.start_local)
      .bind(4, row.end_local);
}

PendingNotification read_row(Statement& statement) {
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

NotificationStore::NotificationStore() {
  ensure_device_folder();
  std::string path = registry_database().string();
  int result = sqlite3_open_v2(path.c_str(), &database_,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
  if (result != SQLITE_OK) {
    report("open", result);
    sqlite3_close_v2(database_);
    database_ = nullptr;
    return;
  }
  sqlite3_extended_result_codes(database_, 1);
  sqlite3_busy_timeout(database_, kBusyTimeoutMilliseconds);
  result = execute(database_, "PRAGMA journal_mode = WAL");
  if (result == SQLITE_OK) result = execute(database_, "PRAGMA synchronous = NORMAL");
  if (result != SQLITE_OK) {
    report("open", result);
    sqlite3_close_v2(database_);
    database_ = nullptr;
    return;
  }
  // The tables are made once per database; later connections only see that they exist.
  {
    Statement existing(database_,
                       "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                       "('notify_pending', 'notify_events', 'notify_state')");
    if (existing.step() == SQLITE_ROW && existing.integer(0) == 3) return;
  }
  if (write("schema", [](sqlite3* database) { return execute(database, kSchema); }) !=
      StoreResult::ok) {
    sqlite3_close_v2(database_);
    database_ = nullptr;
  }
}

NotificationStore::~NotificationStore() {
  if (database_ != nullptr) sqlite3_close_v2(database_);
}

void NotificationStore::report(const char* operation, int result) {
  LogLine("notify.store.error")
      .add("operation", operation)
      .add("sqlite", static_cast<int64_t>(result))
      .add("message", sqlite3_errstr(result))
      .write();
}

// Runs work(database) -> SQLite result in one BEGIN IMMEDIATE transaction, repeating it
// while the database is busy. work returns SQLITE_NOTFOUND for "no such row", which
// rolls back and gives not_found.
template <typename Work>
StoreResult NotificationStore::write(const char* operation, Work&& work) {
  if (database_ == nullptr) return StoreResult::failed;
  auto deadline = std::chrono::steady_clock::now() + kRetryDeadline;
  for (;;) {
    int result = execute(database_, "BEGIN IMMEDIATE");
    if (result == SQLITE_OK) {
      result = settle(work(database_));
      if (result == SQLITE_OK) result = execute(database_, "COMMIT");
      if (result != SQLITE_OK && sqlite3_get_autocommit(database_) == 0) {
        execute(database_, "ROLLBACK");
      }
    }
    if (result == SQLITE_OK) return StoreResult::ok;
    if (result == SQLITE_NOTFOUND) return StoreResult::not_found;
    if (!is_busy(result) || std::chrono::steady_clock::now() >= deadline) {
      report(operation, result);
      return StoreResult::failed;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

StoreResult NotificationStore::add(const PendingNotification& notification, int64_t* handle) {
  return write("add", [&](sqlite3* database) {
    Statement insert(database,
                     "INSERT INTO notify_pending (application, arguments, start_local, end_local) "
                     "VALUES (?1, ?2, ?3, ?4)");
    bind_row(insert, notification);
    int result = insert.step();
    if (result == SQLITE_DONE) *handle = sqlite3_last_insert_rowid(database);
    return result;
  });
}

StoreResult NotificationStore::replace(int64_t handle, const PendingNotification& notification) {
  return write("replace", [&](sqlite3* database) {
    Statement update(database,
                     "UPDATE notify_pending SET application = ?1, arguments = ?2, "
                     "start_local = ?3, end_local = ?4 WHERE handle = ?5");
    bind_row(update, notification);
    update.bind(5, handle);
    int result = update.step();
    if (result == SQLITE_DONE && sqlite3_changes(database) == 0) return SQLITE_NOTFOUND;
    return result;
  });
}

StoreResult NotificationStore::remove(int64_t handle, PendingNotification* removed) {
  return write("remove", [&](sqlite3* database) {
    Statement erase(database,
                    "DELETE FROM notify_pending WHERE handle = ?1 "
                    "RETURNING handle, application, arguments, start_local, end_local");
    erase.bind(1, handle);
    int result = erase.step();
    if (result == SQLITE_DONE) return SQLITE_NOTFOUND;
    if (result != SQLITE_ROW) return result;
    if (removed != nullptr) *removed = read_row(erase);
    return erase.step();
  });
}

StoreResult NotificationStore::take(const PendingNotification& seen, PendingNotification* removed) {
  return write("take", [&](sqlite3* database) {
    Statement erase(database,
                    "DELETE FROM notify_pending WHERE handle = ?1 "
                    "AND CAST(coalesce(start_local, '') AS TEXT) = ?2 "
                    "RETURNING handle, application, arguments, start_local, end_local");
    erase.bind(1, seen.handle).bind(2, seen.start_local);
    int result = erase.step();
    if (result == SQLITE_DONE) return SQLITE_NOTFOUND;
    if (result != SQLITE_ROW) return result;
    if (removed != nullptr) *removed = read_row(erase);
    return erase.step();
  });
}

std::vector<PendingNotification> NotificationStore::pending() {
  std::vector<PendingNotification> rows;
  if (database_ == nullptr) return rows;
  Statement select(database_,
                   "SELECT handle, application, arguments, start_local, end_local "
                   "FROM notify_pending ORDER BY handle");
  int result;
  while ((result = select.step()) == SQLITE_ROW) rows.push_back(read_row(select));
  if (result != SQLITE_DONE) report("pending", result);
  return rows;
}

StoreResult NotificationStore::register_event(const std::u16string& application, int64_t event) {
  std::string folded = fold_case_utf8(to_utf8(application));
  return write("event", [&](sqlite3* database) {
    if (event == 0) {
      Statement erase(database, "DELETE FROM notify_events WHERE folded = ?1");
      return erase.bind(1, folded).step();
    }
    Statement insert(database,
                     "INSERT OR IGNORE INTO notify_events (application, folded, event) "
                     "VALUES (?1, ?2, ?3)");
    return insert.bind(1, application).bind(2, folded).bind(3, event).step();
  });
}

std::vector<EventRegistration> NotificationStore::events() {
  std::vector<EventRegistration> rows;
  if (database_ == nullptr) return rows;
  Statement select(database_,
                   "SELECT application, event FROM notify_events ORDER BY event, folded");
  while (select.step() == SQLITE_ROW) rows.push_back({select.wide_text(0), select.integer(1)});
  return rows;
}

std::vector<std::u16string> NotificationStore::applications_for(int64_t event) {
  std::vector<std::u16string> applications;
  for (EventRegistration& registration : events()) {
    if (registration.event == event) applications.push_back(std::move(registration.application));
  }
  return applications;
}

std::optional<std::string> NotificationStore::state(const std::string& key) {
  if (database_ == nullptr) return std::nullopt;
  Statement select(database_, "SELECT value FROM notify_state WHERE key = ?1");
  select.bind(1, key);
  if (select.step() != SQLITE_ROW) return std::nullopt;
  return select.text(0);
}

StoreResult NotificationStore::set_state(const std::string& key, const std::string& value) {
  return write("state", [&](sqlite3* database) {
    Statement upsert(database,
                     "INSERT INTO notify_state (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    return upsert.bind(1, key).bind(2, value).step();
  });
}

}  // namespace corv::notify
