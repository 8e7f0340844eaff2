#include "base/database_repair.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "base/atomic_file.h"
#include "base/device_log.h"

namespace corv::sqlite {
namespace fs = std::filesystem;
namespace {

constexpr char kNoticeName[] = "registry.db.repair";      // the latest repair, for reg dump
constexpr char kUnseenName[] = "registry.db.repair.new";  // not shown on the screen yet
constexpr int kBusyTimeoutMilliseconds = 5000;

// An open database that closes itself.
class Database {
 public:
  explicit Database(const std::string& path, int flags = SQLITE_OPEN_READWRITE) {
    if (sqlite3_open_v2(path.c_str(), &handle_, flags, nullptr) != SQLITE_OK) close();
    if (handle_ != nullptr) sqlite3_busy_timeout(handle_, kBusyTimeoutMilliseconds);
  }
  ~Database() { close(); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* handle() const { return handle_; }
  int execute(const std::string& sql) const {
    return sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, nullptr);
  }

 private:
  void close() {
    if (handle_ != nullptr) sqlite3_close_v2(handle_);
    handle_ = nullptr;
  }
  sqlite3* handle_ = nullptr;
};

// One prepared statement that finalises itself.
class Statement {
 public:
  Statement(sqlite3* database, const std::string& sql) {
    if (database == nullptr ||
        sqlite3_prepare_v2(database, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement_);
      statement_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }
  // Steps once with the number bound to the first parameter; the result, reset after.
  int step_with(int64_t number) {
    if (statement_ == nullptr) return SQLITE_ERROR;
    sqlite3_reset(statement_);
    sqlite3_bind_int64(statement_, 1, number);
    return sqlite3_step(statement_);
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

struct SchemaEntry {
  std::string type;
  std::string name;
  std::string sql;
};

// What of the damaged file's schema still reads.
std::vector<SchemaEntry> readable_schema(sqlite3* database) {
  std::vector<SchemaEntry> entries;
  Statement statement(database,
                      "SELECT type, name, sql FROM old.sqlite_master WHERE sql IS NOT NULL AND "
                      "name NOT LIKE 'sqlite_%' AND type IN ('table', 'index')");
  while (statement.ok() && sqlite3_step(statement.get()) == SQLITE_ROW) {
    auto column = [&](int index) {
      const auto* text = sqlite3_column_text(statement.get(), index);
      return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    };
    entries.push_back({column(0), column(1), column(2)});
  }
  return entries;
}

// Copies the rows of one table that still read, walking its rowids from both ends: a
// damaged page stops a walk, and the other end still reaches the rows behind it.
int64_t copy_readable_rows(sqlite3* database, const std::string& table) {
  Statement next(database, "SELECT rowid FROM old." + quoted(table) +
                               " WHERE rowid > ?1 ORDER BY rowid LIMIT 1");
  Statement previous(database, "SELECT rowid FROM old." + quoted(table) +
                                   " WHERE rowid < ?1 ORDER BY rowid DESC LIMIT 1");
  Statement copy(database, "INSERT OR IGNORE INTO main." + quoted(table) + " SELECT * FROM old." +
                               quoted(table) + " WHERE rowid = ?1");
  if (!next.ok() || !previous.ok() || !copy.ok()) return 0;
  std::set<int64_t> copied;
  auto copy_row = [&](int64_t rowid) {
    if (copy.step_with(rowid) == SQLITE_DONE && sqlite3_changes(database) > 0) {
      copied.insert(rowid);
    }
  };
  int64_t at = INT64_MIN;
  while (next.step_with(at) == SQLITE_ROW) {
    at = sqlite3_column_int64(next.get(), 0);
    copy_row(at);
  }
  int64_t back = INT64_MAX;
  while (previous.step_with(back) == SQLITE_ROW) {
    back = sqlite3_column_int64(previous.get(), 0);
    if (back <= at) break;  // the forward walk got this far
    copy_row(back);
  }
  return static_cast<int64_t>(copied.size());
}

// Builds a fresh database at target from what reads of the one at source; the rows saved.
int64_t copy_what_reads(const std::string& source, const std::string& target) {
  Database database(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (database.handle() == nullptr) return 0;
  // Rows come over in rowid order, not in the order of their references. Each row is its
  // own commit (a transaction would take in the damaged file, whose commit then fails), so
  // nothing is synced until the whole copy is done.
  database.execute("PRAGMA foreign_keys = OFF");
  database.execute("PRAGMA synchronous = OFF");
  Statement attach(database.handle(), "ATTACH DATABASE ?1 AS old");
  if (!attach.ok()) return 0;
  sqlite3_bind_text(attach.get(), 1, source.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(attach.get()) != SQLITE_DONE) return 0;
  std::vector<SchemaEntry> schema = readable_schema(database.handle());
  int64_t rows = 0;
  for (const SchemaEntry& entry : schema) {
    if (entry.type != "table" || database.execute(entry.sql) != SQLITE_OK) continue;
    rows += copy_readable_rows(database.handle(), entry.name);
  }
  // Indexes after the rows; one that the saved rows break (a unique one) is left out.
  for (const SchemaEntry& entry : schema) {
    if (entry.type == "index") database.execute(entry.sql);
  }
  database.execute("DETACH DATABASE old");
  database.execute("PRAGMA journal_mode = WAL");
  return rows;
}

std::string host_time_text(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

void rename_with_companions(const std::string& from, const std::string& to) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::string source = from + suffix;
    if (::access(source.c_str(), F_OK) == 0) ::rename(source.c_str(), (to + suffix).c_str());
  }
}

std::string read_text(const fs::path& path) {
  int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return {};
  std::string text;
  char buffer[1024];
  ssize_t length;
  while ((length = ::read(file, buffer, sizeof buffer)) > 0 && text.size() < 4096) {
    text.append(buffer, static_cast<size_t>(length));
  }
  ::close(file);
  return text;
}

}  // namespace

bool database_is_sound(const std::string& path) {
  if (::access(path.c_str(), F_OK) != 0) return true;  // a new device: nothing to lose
  Database database(path);
  if (database.handle() == nullptr) return false;
  Statement check(database.handle(), "PRAGMA quick_check(1)");
  if (!check.ok()) {
    int code = sqlite3_errcode(database.handle()) & 0xFF;
    // Busy or locked says nothing about the file; damage does.
    return code != SQLITE_CORRUPT && code != SQLITE_NOTADB;
  }
  int result = sqlite3_step(check.get());
  if (result != SQLITE_ROW) {
    int code = result & 0xFF;
    return code != SQLITE_CORRUPT && code != SQLITE_NOTADB;
  }
  const auto* verdict = sqlite3_column_text(check.get(), 0);
  return verdict != nullptr && std::string(reinterpret_cast<const char*>(verdict)) == "ok";
}

void repair_damaged_database(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  std::string lock_path = (folder / "run" / "registry.repair.lock").string();
  int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  // Another process may have repaired it while this one waited.
  if (!database_is_sound(path)) {
    std::string aside = path + ".damaged-" + host_time_text("%Y%m%dT%H%M%SZ");
    rename_with_companions(path, aside);
    std::string building = path + ".recovering";
    for (const char* suffix : {"", "-wal", "-shm"}) {
      ::unlink((building + suffix).c_str());  // never build on a half-built one
    }
    int64_t rows = copy_what_reads(aside, building);
    if (int file = ::open(building.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC); file >= 0) {
      ::fsync(file);
      ::close(file);
    }
    rename_with_companions(building, path);
    std::string kept = fs::path(aside).filename().string();
    LogLine("registry.repaired").add("damaged", kept).add("rows", rows).write();
    std::string notice = "The registry was damaged and has been rebuilt on " +
                         host_time_text("%Y-%m-%d %H:%M UTC") + " from what could still be read (" +
                         std::to_string(rows) + " rows). The damaged file is kept as " + kept +
                         " in the device folder.\n";
    replace_file_atomically(folder / kNoticeName, notice);
    replace_file_atomically(folder / kUnseenName, notice);
  }
  if (lock >= 0) ::close(lock);
}

std::string database_repair_notice(const fs::path& device_folder) {
  return read_text(device_folder / kNoticeName);
}

std::string take_unseen_database_repair_notice(const fs::path& device_folder) {
  // Whoever renames the file away is the one to show it.
  fs::path unseen = device_folder / kUnseenName;
  fs::path taken = device_folder / (std::string(kUnseenName) + "." + std::to_string(::getpid()));
  if (::rename(unseen.c_str(), taken.c_str()) != 0) return {};
  std::string notice = read_text(taken);
  ::unlink(taken.c_str());
  return notice;
}

}  // namespace corv::sqlite
