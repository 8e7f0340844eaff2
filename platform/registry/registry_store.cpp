#include "registry/registry_store.h"

#include <pthread.h>
#include <sqlite3.h>

#include <mutex>
#include <string>

#include "base/device.h"
#include "base/device_log.h"
#include "base/sqlite_database.h"
#include "base/unicode.h"

namespace corv::registry {
namespace {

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

std::string folded_name(std::u16string_view name) { return to_utf8(fold_case(name)); }

using sqlite::Connection;
using sqlite::Query;
using sqlite::Transaction;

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
    int result = sqlite::retry_while_busy([&] {
      int ready = make_ready();
      if (ready != SQLITE_OK) return ready;
      return sqlite::run_once(connection_, transaction, work);
    });
    return report(operation, result);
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
    // The schema is made once per database; later connections only see that it is there.
    {
      Query roots = connection_.query("SELECT count(*) FROM registry_keys WHERE id IN (1, 2, 3)");
      if (roots.step() == SQLITE_ROW && roots.integer(0) == 3) return SQLITE_OK;
    }
    return sqlite::run_once(connection_, Transaction::immediate,
                            [](Connection& connection) { return connection.execute(kSchema); });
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
        .add("message", sqlite::describe(result))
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
      current = connection.last_insert_rowid();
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
    deleted = step == SQLITE_DONE && connection.changes() > 0;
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
      subkeys->push_back(Subkey{query.integer(0), query.wide_text(1)});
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
      values->push_back(
          Value{query.wide_text(0), static_cast<DWORD>(query.integer(1)), query.blob(2)});
    }
    return step;
  });
}

void close_connection() { store().close(); }

}  // namespace corv::registry
