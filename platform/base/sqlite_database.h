// The one way the device opens, reads and writes its SQLite database (registry.db), which
// the registry and the notification service share between every process of the device:
//
//   - WAL with synchronous=NORMAL: a commit is seen by every process at once and survives
//     a crash of the writing process (a FULL checkpoint makes it survive power loss too);
//   - a busy timeout, within which SQLite itself waits for another process's lock;
//   - BEGIN IMMEDIATE for every transaction that writes: it takes the write lock up front,
//     waiting for it, where a read that upgrades to a write would get SQLITE_BUSY at once;
//   - one retry rule for the busy results SQLite cannot wait for (a lock taken while
//     another process recovers the WAL, say): the attempt is repeated, with growing
//     pauses, until a deadline.
//
// Every value goes in through a bound parameter; statements are constant text. A
// Connection belongs to one thread at a time; its owner provides the lock when several
// threads share it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace corv::sqlite {

// SQLITE_BUSY or SQLITE_LOCKED, with or without an extended code.
bool is_busy(int result);
// SQLite's text for a result code.
const char* describe(int result);

// One prepared statement in use: bound, stepped, then reset for its next use when this goes
// out of scope. A failed prepare or bind is reported by step().
class Query {
 public:
  Query(sqlite3_stmt* statement, int result) : statement_(statement), result_(result) {}
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query();

  Query& bind(int index, int64_t number);
  Query& bind(int index, const std::string& text);
  Query& bind(int index, const std::u16string& text);
  // An empty span binds a zero-length blob, never NULL.
  Query& bind_blob(int index, std::span<const uint8_t> data);

  // SQLITE_ROW, SQLITE_DONE or an error.
  int step();

  int64_t integer(int column);
  bool is_null(int column);
  // Rows written by something else may hold NULL or a wrong type: NULL reads as empty, and
  // wide text from bytes that are not UTF-8 gets U+FFFD.
  std::string text(int column);
  std::u16string wide_text(int column);
  std::vector<uint8_t> blob(int column);

 private:
  bool usable() const;
  Query& note(int result);

  sqlite3_stmt* statement_;
  int result_;  // the first failure of prepare or bind
};

class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { close(); }

  // Opens (creating) the database at path and sets the connection up as above; an SQLite
  // result, and the connection stays closed when it is not SQLITE_OK. A damaged database
  // is first set aside and rebuilt from what still reads (base/database_repair.h).
  int open(const std::string& path);
  void close();
  bool is_open() const { return database_ != nullptr; }
  sqlite3* handle() const { return database_; }

  // The statement for this constant text, prepared once per connection.
  Query query(const char* sql);
  int execute(const char* sql);
  int64_t last_insert_rowid() const;
  int changes() const;
  bool in_transaction() const;

 private:
  sqlite3* database_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

enum class Transaction {
  none,       // reads, and the checkpoint, which must run outside a transaction
  immediate,  // writes
};

// Runs work(connection) -> SQLite result once, in a BEGIN IMMEDIATE transaction when asked:
// committed when it succeeds, rolled back otherwise. SQLITE_ROW and SQLITE_DONE count as
// SQLITE_OK.
int run_once(Connection& connection, Transaction transaction,
             const std::function<int(Connection&)>& work);

// Repeats attempt() -> SQLite result while it is busy, with growing pauses, until the
// deadline; the last result.
int retry_while_busy(const std::function<int()>& attempt);

}  // namespace corv::sqlite
