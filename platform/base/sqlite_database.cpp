/*
 * Wraps an SQLite connection, a cache of its prepared statements, and two helpers that run work on
 * it. Connection::query lends a cached statement to a Query, which binds, steps and reads it and
 * resets it when destroyed. So a Query has to end before its Connection closes, and two live ones
 * for the same SQL text would share bindings and cursor. Failures travel as SQLite result codes;
 * retry_while_busy can wrap run_once, whose rollback lets a busy attempt start afresh.
 */
#include "base/sqlite_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "base/database_repair.h"
#include "base/unicode.h"

namespace corv::sqlite {
namespace {

// How long SQLite itself waits for another process's lock before it gives up.
constexpr int kBusyTimeoutMilliseconds = 5000;
// How long a busy attempt is repeated, and the longest pause between two attempts.
constexpr auto kRetryDeadline = std::chrono::seconds(10);
constexpr int kLongestPauseMilliseconds = 50;

}  // namespace

bool is_busy(int result) {
  // The low byte holds the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5,
  // SQLITE_BUSY.
  int primary = result & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

const char* describe(int result) { return sqlite3_errstr(result); }

Query::~Query() {
  if (statement_ == nullptr) return;
  // Ends a read left at SQLITE_ROW. Bindings survive a reset, so they are cleared too; a parameter
  // the next user leaves unbound then reads as NULL, not as an old value.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

bool Query::usable() const { return statement_ != nullptr && result_ == SQLITE_OK; }

Query& Query::note(int result) {
  // Later results never replace the first failure, and usable() then turns the remaining binds
  // into no-ops, so a chain needs one check, at step().
  if (result_ == SQLITE_OK) result_ = result;
  return *this;
}

Query& Query::bind(int index, int64_t number) {
  if (usable()) note(sqlite3_bind_int64(statement_, index, number));
  return *this;
}

Query& Query::bind(int index, const std::string& text) {
  // The length goes to SQLite as an int, where a negative one would mean text up to its first zero
  // byte.
  if (text.size() > INT_MAX) return note(SQLITE_TOOBIG);
  if (usable()) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes; the UTF-16 overload depends on that, as it
    // passes a temporary.
    note(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT));
  }
  return *this;
}

Query& Query::bind(int index, const std::u16string& text) { return bind(index, to_utf8(text)); }

Query& Query::bind_blob(int index, std::span<const uint8_t> data) {
  if (data.size() > INT_MAX) return note(SQLITE_TOOBIG);
  if (!usable()) return *this;
  // A null pointer would bind NULL, and an empty value is a zero-length blob.
  if (data.empty()) return note(sqlite3_bind_zeroblob(statement_, index, 0));
  return note(sqlite3_bind_blob(statement_, index, data.data(), static_cast<int>(data.size()),
                                SQLITE_TRANSIENT));
}

int Query::step() { return usable() ? sqlite3_step(statement_) : result_; }

int64_t Query::integer(int column) { return sqlite3_column_int64(statement_, column); }

bool Query::is_null(int column) { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::string Query::text(int column) {
  // The text call comes before sqlite3_column_bytes because it may convert the value and change
  // its length.
  const auto* bytes = sqlite3_column_text(statement_, column);
  if (bytes == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(bytes),
                     static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

std::u16string Query::wide_text(int column) { return to_utf16(text(column)); }

std::vector<uint8_t> Query::blob(int column) {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
  // SQLite gives a null pointer for a zero-length blob as well as for NULL; is_null() tells them
  // apart.
  if (bytes == nullptr) return {};
  auto length = static_cast<size_t>(sqlite3_column_bytes(statement_, column));
  return std::vector<uint8_t>(bytes, bytes + length);
}

int Connection::open(const std::string& path) {
  close();
  // Checked once per connection, before anything reads it as if it were whole.
  if (!database_is_sound(path)) repair_damaged_database(path);
  // Made by us with the user's rights alone; SQLite gives the -wal and -shm files the same.
  // The file is never opened here once it exists: closing a descriptor of it would drop the
  // locks of this process's other connections.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    // O_EXCL lets one creator win; a process that loses the race goes on to open the winner's file
    // below.
    int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0) ::close(file);
  } else if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
    if (!S_ISLNK(info.st_mode)) ::chmod(path.c_str(), 0600);
  }
  int result = sqlite3_open_v2(
      path.c_str(), &database_,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
      nullptr);
  if (result == SQLITE_OK) {
    sqlite3_extended_result_codes(database_, 1);
    sqlite3_busy_timeout(database_, kBusyTimeoutMilliseconds);
    result = execute("PRAGMA journal_mode = WAL");
  }
  if (result == SQLITE_OK) result = execute("PRAGMA synchronous = NORMAL");
  if (result == SQLITE_OK) result = execute("PRAGMA foreign_keys = ON");
  // sqlite3_open_v2 can leave a handle even when it fails, and this releases it.
  if (result != SQLITE_OK) close();
  return result;
}

void Connection::close() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
  if (database_ != nullptr) sqlite3_close_v2(database_);
  database_ = nullptr;
}

Query Connection::query(const char* sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return Query(found->second, SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  int result =
      sqlite3_prepare_v3(database_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (result != SQLITE_OK) {
    sqlite3_finalize(statement);
    return Query(nullptr, result);
  }
  statements_.emplace(sql, statement);
  return Query(statement, SQLITE_OK);
}

int Connection::execute(const char* sql) {
  return sqlite3_exec(database_, sql, nullptr, nullptr, nullptr);
}

int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(database_); }

int Connection::changes() const { return sqlite3_changes(database_); }

bool Connection::in_transaction() const {
  return database_ != nullptr && sqlite3_get_autocommit(database_) == 0;
}

int run_once(Connection& connection, Transaction transaction,
             const std::function<int(Connection&)>& work) {
  if (transaction == Transaction::immediate) {
    int result = connection.execute("BEGIN IMMEDIATE");
    if (result != SQLITE_OK) return result;
  }
  int result = work(connection);
  if (result == SQLITE_ROW || result == SQLITE_DONE) result = SQLITE_OK;
  if (transaction == Transaction::immediate) {
    if (result == SQLITE_OK) result = connection.execute("COMMIT");
    // A COMMIT that fails busy leaves the transaction open, while some errors have already ended
    // it, hence the test. The result stays the first error, not ROLLBACK's.
    if (result != SQLITE_OK && connection.in_transaction()) connection.execute("ROLLBACK");
  }
  return result;
}

int retry_while_busy(const std::function<int()>& attempt) {
  auto deadline = std::chrono::steady_clock::now() + kRetryDeadline;
  int pause_milliseconds = 1;
  for (;;) {
    int result = attempt();
    // Checked after the attempt, so it runs at least once, and one begun just before the deadline
    // may still wait out SQLite's own timeout.
    if (!is_busy(result) || std::chrono::steady_clock::now() >= deadline) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_milliseconds));
    // Pauses run 1, 2, 4, 8, 16, 32, then 50 ms.
    pause_milliseconds = std::min(pause_milliseconds * 2, kLongestPauseMilliseconds);
  }
}

}  // namespace corv::sqlite
