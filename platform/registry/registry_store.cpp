#include "registry/registry_store.h"

#include <pthread.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/device.h"
#include "base/device_log.h"
#include "base/unicode.h"

namespace corv::registry {
namespace {

// How long SQLite itself waits for another process's lock before it gives up.
constexpr int kBusyTimeoutMilliseconds = 5000;
// Some SQLITE_BUSY results come back without waiting (a lock SQLite cannot wait for, such
// as one taken while another process recovers the WAL); such attempts are repeated, with
// growing pauses, until this deadline.
constexpr auto kRetryDeadline = std::chrono::seconds(10);
constexpr int kLongestPauseMilliseconds = 50;

// The roots are rows with fixed ids below the pseudo-parent 0, so every key, roots included,
// is found the same way. Values reference their key; names are kept as first written beside
// their case folding, which is what lookups and uniqueness use.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS registry_keys (
  id INTEGER PRIMARY KEY,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  UNIQUE (parent, folded)
);
CREATE TABLE IF NOT EXISTS registry_values (
  key INTEGER NOT NULL REFERENCES registry_keys (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY (key, folded)
);
INSERT OR IGNORE INTO registry_keys (id, parent, name, folded) VALUES
  (1, 0, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),
  (2, 0, 'HKEY_CURRENT_USER', 'hkey_current_user'),
  (3, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine');
)sql";

bool is_busy(int result) {
  int primary = result & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string folded_name(std::u16string_view name) { return to_utf8(fold_case(name)); }

// One prepared statement in use: bound, stepped, then reset for its next use when this goes
// out of scope. A failed prepare or bind is reported by step().
class Query {
 public:
  Query(sqlite3_stmt* statement, int result) : statement_(statement), result_(result) {}
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query() {
    if (statement_ == nullptr) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

  Query& bind(int index, int64_t number) {
    if (usable()) note(sqlite3_bind_int64(statement_, index, number));
    return *this;
  }
  Query& bind(int index, const std::string& text) {
    if (text.size() > INT_MAX) return note(SQLITE_TOOBIG);
    if (usable()) {
      note(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT));
    }
    return *this;
  }
  Query& bind_blob(int index, std::span<const BYTE> data) {
    if (data.size() > INT_MAX) return note(SQLITE_TOOBIG);
    if (!usable()) return *this;
    // A null pointer would bind NULL, and an empty value is a zero-length blob.
    if (data.empty()) return note(sqlite3_bind_zeroblob(statement_, index, 0));
    return note(sqlite3_bind_blob(statement_, index, data.data(), static_cast<int>(data.size()),
                                  SQLITE_TRANSIENT));
  }

  // SQLITE_ROW, SQLITE_DONE or an error.
  int step() { return usable() ? sqlite3_step(statement_) : result_; }

  int64_t integer(int column) { return sqlite3_column_int64(statement_, column); }
  // Rows written by something else may hold NULL or a wrong type: NULL reads as empty, and
  // text that is not UTF-8 gets U+FFFD.
  std::u16string text(int column) {
    const auto* bytes = sqlite3_column_text(statement_, column);
    if (bytes == nullptr) return {};
    auto length = static_cast<size_t>(sqlite3_column_bytes(statement_, column));
    return to_utf16(std::string_view(reinterpret_cast<const char*>(bytes), length));
  }
  std::vector<BYTE> blob(int column) {
    const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(statement_, column));
    if (bytes == nullptr) return {};
    auto length = static_cast<size_t>(sqlite3_column_bytes(statement_, column));
    return std::vector<BYTE>(bytes, bytes + length);
  }

 private:
  bool usable() const { return statement_ != nullptr && result_ == SQLITE_OK; }
  Query& note(int result) {
    if (result_ == SQLITE_OK) result_ = result;
    return *this;
  }

  sqlite3_stmt* statement_;
  int result_;  // the first failure of prepare or bind
};

// One connection to one registry.db, with its prepared statements.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { close(); }

  int open(const std::string& path) {
    close();
    int result =
        sqlite3_open_v2(path.c_str(), &database_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) {
      close();
      return result;
    }
    sqlite3_extended_result_codes(database_, 1);
    sqlite3_busy_timeout(database_, kBusyTimeoutMilliseconds);
    return SQLITE_OK;
  }

  void close() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
    if (database_ != nullptr) sqlite3_close_v2(database_);
    database_ = nullptr;
  }

  bool is_open() const { return database_ != nullptr; }
  sqlite3* handle() const { return database_; }

  // Constant statements only: every value goes in through bind().
  Query query(const char* sql) {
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

  int execute(const char* sql) { return sqlite3_exec(database_, sql, nullptr, nullptr, nullptr); }

 private:
  sqlite3* database_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

enum class Transaction {
  none,       // reads, and the checkpoint, which must run outside a transaction
  immediate,  // writes: BEGIN IMMEDIATE takes the write lock up front, waiting for it
};

void lock_before_fork();
void unlock_after_fork();

// The process-wide connection and its lock.
class Store {
 public:
  Store() { pthread_atfork(lock_before_fork, unlock_after_fork, unlock_after_fork); }

  // Runs work(connection) -> SQLite result, in a transaction if asked, on the current
  // device's database, repeating it while the database is busy.
  template <typename Work>
  LONG run(const char* operation, Transaction transaction, Work&& work) {
    std::lock_guard lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + kRetryDeadline;
    int pause_milliseconds = 1;
    for (;;) {
      int result = make_ready();
      if (result == SQLITE_OK) result = attempt(transaction, work);
      if (!is_busy(result) || std::chrono::steady_clock::now() >= deadline) {
        return report(operation, result);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_milliseconds));
      pause_milliseconds = std::min(pause_milliseconds * 2, kLongestPauseMilliseconds);
    }
  }

  void close() {
    std::lock_guard lock(mutex_);
    close_locked();
  }

  void lock_for_fork() {
    mutex_.lock();
    close_locked();
  }
  void unlock_for_fork() { mutex_.unlock(); }

 private:
  void close_locked() {
    connection_.close();
    ready_ = false;
  }

  // Opens the device's database when none is open or the device has changed, and sets the
  // connection up.
  int make_ready() {
    std::string path = registry_database().string();
    if (!connection_.is_open() || path != path_) {
      close_locked();
      ensure_device_folder();
      int result = connection_.open(path);
      if (result != SQLITE_OK) return result;
      path_ = path;
    }
    if (ready_) return SQLITE_OK;
    int result = set_up();
    ready_ = result == SQLITE_OK;
    return result;
  }

  int set_up() {
    int result = connection_.execute("PRAGMA synchronous = NORMAL");
    if (result == SQLITE_OK) result = connection_.execute("PRAGMA foreign_keys = ON");
    if (result == SQLITE_OK) result = connection_.execute("PRAGMA journal_mode = WAL");
    if (result != SQLITE_OK) return result;
    // The schema is made once per database; later connections only see that it is there.
    {
      Query roots = connection_.query("SELECT count(*) FROM registry_keys WHERE id IN (1, 2, 3)");
      if (roots.step() == SQLITE_ROW && roots.integer(0) == 3) return SQLITE_OK;
    }
    return attempt(Transaction::immediate,
                   [](Connection& connection) { return connection.execute(kSchema); });
  }

  template <typename Work>
  int attempt(Transaction transaction, Work&& work) {
    if (transaction == Transaction::immediate) {
      int result = connection_.execute("BEGIN IMMEDIATE");
      if (result != SQLITE_OK) return result;
    }
    int result = work(connection_);
    if (result == SQLITE_ROW || result == SQLITE_DONE) result = SQLITE_OK;
    if (transaction == Transaction::immediate) {
      if (result == SQLITE_OK) result = connection_.execute("COMMIT");
      if (result != SQLITE_OK && sqlite3_get_autocommit(connection_.handle()) == 0) {
        connection_.execute("ROLLBACK");
      }
    }
    return result;
  }

  LONG report(const char* operation, int result) {
    LONG error = ERROR_GEN_FAILURE;
    switch (result & 0xFF) {
      case SQLITE_OK:
        return ERROR_SUCCESS;
      case SQLITE_CONSTRAINT:
        // A value written to a key that is not in this database.
        if (result == SQLITE_CONSTRAINT_FOREIGNKEY) return ERROR_KEY_DELETED;
        break;
      case SQLITE_NOMEM:
      case SQLITE_TOOBIG:
        error = ERROR_NOT_ENOUGH_MEMORY;
        break;
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB:
        error = ERROR_REGISTRY_CORRUPT;
        break;
      case SQLITE_READONLY:
      case SQLITE_PERM:
        error = ERROR_ACCESS_DENIED;
        break;
      default:
        break;
    }
    LogLine("registry.error")
        .add("operation", operation)
        .add("sqlite", result)
        .add("message", sqlite3_errstr(result))
        .add("path", path_)
        .write();
    return error;
  }

  std::mutex mutex_;
  Connection connection_;
  std::string path_;    // the database connection_ has open
  bool ready_ = false;  // connection_ is set up and the schema is there
};

Store& store() {
  // Never destroyed: a program's own static destructors may still close keys.
  static Store* instance = new Store;
  return *instance;
}

void lock_before_fork() { store().lock_for_fork(); }
void unlock_after_fork() { store().unlock_for_fork(); }

// The child of parent whose folded name is folded; *child = 0 when there is none.
int find_child(Connection& connection, KeyId parent, const std::string& folded, KeyId* child) {
  *child = 0;
  Query query = connection.query("SELECT id FROM registry_keys WHERE parent = ?1 AND folded = ?2");
  query.bind(1, parent).bind(2, folded);
  int result = query.step();
  if (result == SQLITE_ROW) *child = query.integer(0);
  return result;
}

}  // namespace

LONG find_key(KeyId parent, const std::vector<std::u16string>& components, KeyId* key) {
  KeyId current = parent;
  LONG result = store().run("find_key", Transaction::none, [&](Connection& connection) {
    current = parent;
    for (const std::u16string& component : components) {
      KeyId child = 0;
      int step = find_child(connection, current, folded_name(component), &child);
      current = child;
      if (step != SQLITE_ROW) return step;
    }
    return SQLITE_OK;
  });
  if (result != ERROR_SUCCESS) return result;
  if (current == 0) return ERROR_FILE_NOT_FOUND;
  *key = current;
  return ERROR_SUCCESS;
}

LONG create_key(KeyId parent, const std::vector<std::u16string>& components, KeyId* key,
                bool* created) {
  // Most calls open a key that is there already: look first, without the write lock.
  LONG found = find_key(parent, components, key);
  if (found != ERROR_FILE_NOT_FOUND) {
    *created = false;
    return found;
  }
  KeyId current = parent;
  bool parent_exists = false;
  bool made = false;
  LONG result = store().run("create_key", Transaction::immediate, [&](Connection& connection) {
    current = parent;
    made = false;
    {
      Query exists = connection.query("SELECT 1 FROM registry_keys WHERE id = ?1");
      int step = exists.bind(1, parent).step();
      parent_exists = step == SQLITE_ROW;
      if (step != SQLITE_ROW) return step;
    }
    for (const std::u16string& component : components) {
      std::string folded = folded_name(component);
      KeyId child = 0;
      int step = find_child(connection, current, folded, &child);
      if (step == SQLITE_ROW) {
        current = child;
        made = false;
        continue;
      }
      if (step != SQLITE_DONE) return step;
      Query insert =
          connection.query("INSERT INTO registry_keys (parent, name, folded) VALUES (?1, ?2, ?3)");
      step = insert.bind(1, current).bind(2, to_utf8(component)).bind(3, folded).step();
      if (step != SQLITE_DONE) return step;
      current = sqlite3_last_insert_rowid(connection.handle());
      made = true;
    }
    return SQLITE_OK;
  });
  if (result != ERROR_SUCCESS) return result;
  if (!parent_exists) return ERROR_KEY_DELETED;
  *key = current;
  *created = made;
  return ERROR_SUCCESS;
}

LONG query_value(KeyId key, std::u16string_view name, DWORD* type, std::vector<BYTE>* data) {
  bool found = false;
  std::string folded = folded_name(name);
  LONG result = store().run("query_value", Transaction::none, [&](Connection& connection) {
    Query query =
        connection.query("SELECT type, data FROM registry_values WHERE key = ?1 AND folded = ?2");
    int step = query.bind(1, key).bind(2, folded).step();
    found = step == SQLITE_ROW;
    if (found) {
      *type = static_cast<DWORD>(query.integer(0));
      *data = query.blob(1);
    }
    return step;
  });
  if (result != ERROR_SUCCESS) return result;
  return found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG set_value(KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data) {
  std::string spelled = to_utf8(name);
  std::string folded = folded_name(name);
  return store().run("set_value", Transaction::immediate, [&](Connection& connection) {
    Query upsert = connection.query(
        "INSERT INTO registry_values (key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
    return upsert.bind(1, key)
        .bind(2, spelled)
        .bind(3, folded)
        .bind(4, int64_t{type})
        .bind_blob(5, data)
        .step();
  });
}

LONG delete_value(KeyId key, std::u16string_view name) {
  bool deleted = false;
  std::string folded = folded_name(name);
  LONG result = store().run("delete_value", Transaction::immediate, [&](Connection& connection) {
    Query remove = connection.query("DELETE FROM registry_values WHERE key = ?1 AND folded = ?2");
    int step = remove.bind(1, key).bind(2, folded).step();
    deleted = step == SQLITE_DONE && sqlite3_changes(connection.handle()) > 0;
    return step;
  });
  if (result != ERROR_SUCCESS) return result;
  return deleted ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG flush() {
  return store().run("flush", Transaction::none, [](Connection& connection) {
    return sqlite3_wal_checkpoint_v2(connection.handle(), nullptr, SQLITE_CHECKPOINT_FULL, nullptr,
                                     nullptr);
  });
}

LONG list_subkeys(KeyId key, std::vector<Subkey>* subkeys) {
  return store().run("list_subkeys", Transaction::none, [&](Connection& connection) {
    subkeys->clear();
    // A row that names itself as its parent (only a damaged database has one) is left out,
    // so a walk of the tree always ends.
    Query query = connection.query(
        "SELECT id, name FROM registry_keys WHERE parent = ?1 AND id <> ?1 ORDER BY folded, id");
    query.bind(1, key);
    int step = SQLITE_OK;
    while ((step = query.step()) == SQLITE_ROW) {
      subkeys->push_back(Subkey{query.integer(0), query.text(1)});
    }
    return step;
  });
}

LONG list_values(KeyId key, std::vector<Value>* values) {
  return store().run("list_values", Transaction::none, [&](Connection& connection) {
    values->clear();
    Query query = connection.query(
        "SELECT name, type, data FROM registry_values WHERE key = ?1 ORDER BY rowid");
    query.bind(1, key);
    int step = SQLITE_OK;
    while ((step = query.step()) == SQLITE_ROW) {
      values->push_back(Value{query.text(0), static_cast<DWORD>(query.integer(1)), query.blob(2)});
    }
    return step;
  });
}

void close_connection() { store().close(); }

}  // namespace corv::registry
