// The Reg* calls on a throw-away device: buffer rules, names, key paths, handles, types.
#include "corv/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/device.h"
#include "base/unicode.h"
#include "registry/registry_store.h"
#include "support/test_device.h"

namespace {

using corv::testing::TestDevice;

// Gives the text as UTF-16 with the low byte first and a two-byte terminator: u"abc" becomes 61 00
// 62 00 63 00 00 00, 8 bytes.
std::vector<BYTE> text_bytes(std::u16string_view text) {
  std::vector<BYTE> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

class RegistryTest : public ::testing::Test {
 protected:
  // Creates the key below HKEY_LOCAL_MACHINE, or fails the test.
  HKEY create(const char16_t* path, DWORD* disposition = nullptr) {
    // EXPECT is used because gtest's ASSERT macros work only in functions that return void. After
    // a failure the test goes on with the handle as it is. The caller closes it.
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, 0,
                              nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }

  // Returns the result unchecked, since several tests expect the open to fail.
  LONG open(const char16_t* path, HKEY* key) {
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, 0, key);
  }

  static LONG set(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
  }

  // The whole value, or nothing when it cannot be read.
  static std::optional<std::pair<DWORD, std::vector<BYTE>>> get(HKEY key, const char16_t* name) {
    // The first call asks for the size and the second reads the data. There is no retry for a
    // value that grows in between, so this suits tests in which nobody else writes.
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    std::vector<BYTE> data(size);
    if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    data.resize(size);
    return std::make_pair(type, data);
  }

  TestDevice device_;
};

// One row per way of calling RegQueryValueExW on the 8-byte text value "Text" (u"abc").
struct BufferCase {
  const char* what;
  const char16_t* name;
  bool pass_data;  // a buffer, or a null data pointer
  bool pass_size;  // a size, or a null size pointer
  // Where pass_size is false, neither this nor expected_size has a meaning and both are 0.
  DWORD size;      // *data_size on the way in
  LONG expected_result;
  DWORD expected_size;  // *data_size on the way out
  bool expect_written;  // the buffer holds the value; otherwise it is untouched
};

// Each row changes one thing about the buffer, the size or the name, and the loop checks the
// result, the size, the type and each byte of the buffer.
TEST_F(RegistryTest, QueryFollowsThePlatformBufferRules) {
  const BufferCase cases[] = {
      {"size query", u"Text", false, true, 0, ERROR_SUCCESS, 8, false},
      {"size query ignores the size given", u"Text", false, true, 3, ERROR_SUCCESS, 8, false},
      {"exact size", u"Text", true, true, 8, ERROR_SUCCESS, 8, true},
      {"larger buffer", u"Text", true, true, 32, ERROR_SUCCESS, 8, true},
      {"one byte short", u"Text", true, true, 7, ERROR_MORE_DATA, 8, false},
      {"zero size", u"Text", true, true, 0, ERROR_MORE_DATA, 8, false},
      {"existence only", u"Text", false, false, 0, ERROR_SUCCESS, 0, false},
      {"buffer without size", u"Text", true, false, 0, ERROR_INVALID_PARAMETER, 0, false},
      {"missing value", u"Missing", true, true, 32, ERROR_FILE_NOT_FOUND, 32, false},
      {"missing value, size query", u"Missing", false, true, 5, ERROR_FILE_NOT_FOUND, 5, false},
  };
  const std::vector<BYTE> stored = text_bytes(u"abc");
  HKEY key = create(u"Software\\Buffers");
  ASSERT_EQ(set(key, u"Text", REG_SZ, stored), ERROR_SUCCESS);

  for (const BufferCase& row : cases) {
    // The type pointer may be null on its own, so each row runs with and without it and must give
    // the same result.
    for (bool pass_type : {true, false}) {
      SCOPED_TRACE(std::string(row.what) + (pass_type ? ", with type" : ", without type"));
      BYTE buffer[32];
      // 0xCC occurs nowhere in the stored bytes, so any byte the call writes shows.
      std::memset(buffer, 0xCC, sizeof buffer);
      DWORD size = row.size;
      DWORD type = 0xDEAD;
      LONG result =
          RegQueryValueExW(key, row.name, nullptr, pass_type ? &type : nullptr,
                           row.pass_data ? buffer : nullptr, row.pass_size ? &size : nullptr);
      EXPECT_EQ(result, row.expected_result);
      // Without a size pointer the call never sees this variable, so its content says nothing.
      if (row.pass_size) {
        EXPECT_EQ(size, row.expected_size);
      }
      // The type is filled in even when the buffer is too small. For the other errors nothing is
      // required of it.
      if (pass_type && (result == ERROR_SUCCESS || result == ERROR_MORE_DATA)) {
        EXPECT_EQ(type, REG_SZ);
      }
      // When nothing should be written, memcmp compares no bytes and the loop checks all 32. When
      // the value fits, the loop starts at byte 8 and shows that the rest of a larger buffer stays
      // untouched.
      size_t written = row.expect_written ? stored.size() : 0;
      EXPECT_EQ(std::memcmp(buffer, stored.data(), written), 0);
      for (size_t at = written; at < sizeof buffer; ++at) {
        ASSERT_EQ(buffer[at], 0xCC) << "byte " << at << " was written";
      }
    }
  }
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, QueryRejectsReservedArgument) {
  HKEY key = create(u"Software\\Buffers");
  ASSERT_EQ(set(key, u"Number", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  DWORD reserved = 0;
  DWORD size = 0;
  // The reserved pointer must be null: it is refused even though it points to a zero.
  EXPECT_EQ(RegQueryValueExW(key, u"Number", &reserved, nullptr, nullptr, &size),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

// The type is a label kept beside the bytes. Data that does not fit its type is neither refused
// nor repaired.
TEST_F(RegistryTest, ValuesKeepTypeAndBytesExactly) {
  struct TypeCase {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
  };
  // The dword is 0x8000000F, low byte first, with its top bit set. The texts without a terminator
  // or with an odd size must come back without added bytes, and an unknown type number is kept as
  // it is.
  const TypeCase cases[] = {
      {"dword", REG_DWORD, {0x0F, 0x00, 0x00, 0x80}},
      {"text with terminator", REG_SZ, text_bytes(u"\\IPSM\\Program Files\\Corvane")},
      {"text without terminator", REG_SZ, {'a', 0, 'b', 0}},
      {"odd-sized text", REG_SZ, {'a', 0, 'b'}},
      {"expandable text", REG_EXPAND_SZ, text_bytes(u"%windir%")},
      {"multi text", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
      {"binary with zeros", REG_BINARY, {0, 1, 0, 0xFF, 0, 0}},
      {"empty", REG_NONE, {}},
      {"unknown type number", 0x12345678, {9, 8, 7}},
  };
  HKEY key = create(u"Software\\Types");
  for (const TypeCase& row : cases) {
    SCOPED_TRACE(row.what);
    // All rows write the same value name, so each one also shows that type, size and bytes are
    // replaced together: three bytes of odd-sized text follow four without leaving any behind.
    ASSERT_EQ(set(key, u"Value", row.type, row.data), ERROR_SUCCESS);
    auto stored = get(key, u"Value");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->first, row.type);
    EXPECT_EQ(stored->second, row.data);
  }
  // Empty data may come as a null pointer; data without a pointer may not.
  EXPECT_EQ(RegSetValueExW(key, u"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  // An empty value exists and has zero bytes, which differs from a missing one, for which get()
  // returns nothing.
  EXPECT_EQ(get(key, u"Empty")->second, std::vector<BYTE>{});
  EXPECT_EQ(RegSetValueExW(key, u"Bad", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DefaultValueIsNamedByNullOrEmpty) {
  HKEY key = create(u"Software\\Default");
  ASSERT_EQ(set(key, nullptr, REG_SZ, text_bytes(u"unnamed")), ERROR_SUCCESS);
  // Written with a null name and read with an empty one: both mean the same value.
  EXPECT_EQ(get(key, u"")->second, text_bytes(u"unnamed"));
  // Overwriting under the other name replaces the type too, so the next read sees REG_DWORD
  // instead of REG_SZ.
  ASSERT_EQ(set(key, u"", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_EQ(get(key, nullptr)->first, REG_DWORD);
  EXPECT_EQ(RegDeleteValueW(key, nullptr), ERROR_SUCCESS);
  EXPECT_FALSE(get(key, u"").has_value());
  RegCloseKey(key);
}

// Names compare with full case folding; the first spelling is kept.
TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  struct NameCase {
    const char16_t* created;
    const char16_t* looked_up;
  };
  // ß folds to ss, so Straße and STRASSE match although their lengths differ; lowering the case
  // letter by letter would miss that.
  const NameCase cases[] = {
      {u"AlarmOn", u"ALARMON"}, {u"Будильник", u"БУДИЛЬНИК"}, {u"Ёлка", u"ёЛКА"},
      {u"Straße", u"STRASSE"},  {u"ΣΟΦΙΑ", u"σοφια"},
  };
  HKEY parent = create(u"Software\\Names");
  for (const NameCase& row : cases) {
    SCOPED_TRACE(corv::to_utf8(row.created));
    // Keys.
    HKEY created = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(
        RegCreateKeyExW(parent, row.created, 0, nullptr, 0, 0, nullptr, &created, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    HKEY again = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(parent, row.looked_up, 0, nullptr, 0, 0, nullptr, &again, &disposition),
        ERROR_SUCCESS);
    // Finding the existing key under the other spelling shows that no second key was made.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Values, written under one spelling and read and overwritten under the other.
    ASSERT_EQ(set(created, row.created, REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(set(again, row.looked_up, REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    auto stored = get(created, row.created);
    ASSERT_TRUE(stored.has_value());
    // The 2 was written through the other handle and the other spelling, so it replaced the 1 and
    // did not become a value of its own.
    EXPECT_EQ(stored->second, (std::vector<BYTE>{2, 0, 0, 0}));

    corv::registry::KeyId id = 0;
    // The stored spelling is not visible through a query by name, so the test turns the handle
    // into a key id and lists what the store holds.
    ASSERT_EQ(corv::registry::key_of_handle(again, &id), ERROR_SUCCESS);
    std::vector<corv::registry::Value> values;
    ASSERT_EQ(corv::registry::list_values(id, &values), ERROR_SUCCESS);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, row.created);
    RegCloseKey(created);
    RegCloseKey(again);
  }
  corv::registry::KeyId parent_id = 0;
  ASSERT_EQ(corv::registry::key_of_handle(parent, &parent_id), ERROR_SUCCESS);
  std::vector<corv::registry::Subkey> subkeys;
  ASSERT_EQ(corv::registry::list_subkeys(parent_id, &subkeys), ERROR_SUCCESS);
  std::vector<std::u16string> names;
  for (const auto& subkey : subkeys) names.push_back(subkey.name);
  // Subkeys come in the order of their folded names: б (U+0431) precedes ё (U+0451), whereas by
  // capitals Ё (U+0401) would precede Б (U+0411).
  EXPECT_EQ(names,
            (std::vector<std::u16string>{u"AlarmOn", u"Straße", u"ΣΟΦΙΑ", u"Будильник", u"Ёлка"}));
  RegCloseKey(parent);
}

TEST_F(RegistryTest, CreateMakesMissingKeysAndReportsWhatItDid) {
  DWORD disposition = 0;
  // One call makes the whole chain, and the disposition speaks of the last key in it.
  HKEY alarm = create(u"Software\\Marlstone\\Corvane\\Alarms\\0", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(alarm);

  // Opening a key in the middle shows that the parents made on the way are ordinary keys.
  HKEY middle = nullptr;
  ASSERT_EQ(open(u"Software\\Marlstone\\Corvane", &middle), ERROR_SUCCESS);
  HKEY again = nullptr;
  // Paths are taken relative to the key given, so this reaches the same key as the full path
  // above.
  ASSERT_EQ(RegCreateKeyExW(middle, u"Alarms\\0", 0, nullptr, 0, 0, nullptr, &again, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  HKEY sibling = nullptr;
  // The disposition pointer may be null when the caller does not need to know.
  ASSERT_EQ(RegCreateKeyExW(middle, u"Alarms\\1", 0, nullptr, 0, 0, nullptr, &sibling, nullptr),
            ERROR_SUCCESS);
  HKEY same = nullptr;
  // An empty path opens the key itself once more. What is written through one handle is read
  // through the other.
  ASSERT_EQ(RegOpenKeyExW(middle, u"", 0, 0, &same), ERROR_SUCCESS);
  ASSERT_EQ(set(same, u"Color", REG_DWORD, {0xFF, 0xFF, 0, 0}), ERROR_SUCCESS);
  EXPECT_TRUE(get(middle, u"Color").has_value());
  // same and middle stand for one key, yet both close with success. Closing a handle twice is
  // refused, so they must be two handles.
  for (HKEY key : {middle, again, sibling, same}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, OpenFindsOnlyExistingKeys) {
  // A value that is not null at the start shows that a failed open clears the output handle.
  HKEY key = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x4444));
  EXPECT_EQ(open(u"Software\\Missing", &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(open(u"Software\\Missing", &key), ERROR_FILE_NOT_FOUND) << "open must not create";
  // Both calls insist on a place for the handle, even where the key itself could be opened or
  // made.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, 0, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, nullptr, 0, 0, nullptr, nullptr, nullptr),
      ERROR_INVALID_PARAMETER);
  // Roots are separate trees.
  RegCloseKey(create(u"Software\\OnlyHere"));
  // The key was closed at once but stays in its tree, so the failure here comes from looking under
  // the other root.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\OnlyHere", 0, 0, &key),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, KeyPathsIgnoreOneLeadingBackslashAndRejectEmptyParts) {
  HKEY record = create(u"\\Security\\AppInstall\\Marlstone Corvane");
  ASSERT_EQ(set(record, u"InstallDir", REG_SZ, text_bytes(u"\\IPSM\\Program Files\\Corvane")),
            ERROR_SUCCESS);
  RegCloseKey(record);
  HKEY key = nullptr;
  // Opened without the leading backslash, this is the key created with it.
  ASSERT_EQ(open(u"Security\\AppInstall\\Marlstone Corvane", &key), ERROR_SUCCESS);
  EXPECT_TRUE(get(key, u"InstallDir").has_value());
  RegCloseKey(key);

  // The rows have an empty part in the middle, at the end, at the start and twice at the end. A
  // single trailing backslash is refused although a single leading one is ignored.
  for (const char16_t* bad : {u"Bad\\\\Path", u"Bad\\", u"\\\\Bad", u"Bad\\Path\\\\"}) {
    SCOPED_TRACE(corv::to_utf8(bad));
    EXPECT_EQ(open(bad, &key), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, bad, 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    // key still held the handle closed above when the loop began, so null here means that the
    // failed calls cleared it.
    EXPECT_EQ(key, nullptr);
  }
  EXPECT_EQ(open(u"Bad", &key), ERROR_FILE_NOT_FOUND) << "an invalid path created a key";
}

TEST_F(RegistryTest, BadAndClosedHandlesAreRefused) {
  HKEY closed = create(u"Software\\Handles");
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  // The list holds a null handle, one that was valid until it was closed, and two numbers that no
  // call in this test returned.
  const HKEY bad_handles[] = {
      nullptr,
      closed,
      reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234)),
      reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000005u)),
  };
  for (HKEY bad : bad_handles) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(bad));
    HKEY result = nullptr;
    DWORD size = 4;
    // The other arguments are valid, with four bytes for a REG_DWORD, so the handle is what each
    // call objects to.
    BYTE data[4] = {};
    EXPECT_EQ(RegOpenKeyExW(bad, u"X", 0, 0, &result), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyExW(bad, u"X", 0, nullptr, 0, 0, nullptr, &result, nullptr),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(bad, u"X", nullptr, nullptr, data, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExW(bad, u"X", 0, REG_DWORD, data, 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValueW(bad, u"X"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(bad), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
  }
  // Closing a root does nothing and may be repeated.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  HKEY key = nullptr;
  // Closing the handle ended the handle, not the key, which can be opened again.
  EXPECT_EQ(open(u"Software\\Handles", &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, HandleOfAnotherDeviceIsRefused) {
  HKEY key = create(u"Software\\First");
  {
    // While this second device exists the calls work on it, and the handle from the first one is
    // refused instead of reaching a key in the wrong registry.
    TestDevice other;
    EXPECT_EQ(RegSetValueExW(key, u"X", 0, REG_BINARY, nullptr, 0), ERROR_INVALID_HANDLE);
    HKEY missing = nullptr;
    EXPECT_EQ(open(u"Software\\First", &missing), ERROR_FILE_NOT_FOUND);
  }
  // With the second device gone, the old handle works again: it was refused for a time, not made
  // invalid.
  EXPECT_EQ(RegSetValueExW(key, u"X", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
  HKEY key = create(u"Software\\Delete");
  ASSERT_EQ(set(key, u"Gone", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(set(key, u"Kept", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
  // Deletion matches names without regard to case, like the other calls.
  EXPECT_EQ(RegDeleteValueW(key, u"GONE"), ERROR_SUCCESS);
  EXPECT_FALSE(get(key, u"Gone").has_value());
  EXPECT_TRUE(get(key, u"Kept").has_value());
  // A second deletion reports that the value is not there, as it does for a name that never
  // existed.
  EXPECT_EQ(RegDeleteValueW(key, u"Gone"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(key, u"Never"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

// After RegFlushKey the database file alone, without its write-ahead log, holds the value.
TEST_F(RegistryTest, FlushPutsCommittedWritesIntoTheDatabaseFile) {
  HKEY key = create(u"Software\\Flush");
  ASSERT_EQ(set(key, u"Durable", REG_DWORD, {7, 0, 0, 0}), ERROR_SUCCESS);
  // The flush must come before the copy. Until the log is written back, a committed value may be
  // in the log alone, and the log is not copied.
  ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  RegCloseKey(key);
  std::filesystem::path copy = device_.folder() / "copy";
  std::filesystem::create_directories(copy);
  std::filesystem::copy_file(corv::registry_database(), copy / "registry.db");

  ::setenv("CORV_DEVICE", copy.c_str(), 1);
  HKEY copied = nullptr;
  // CORV_DEVICE now names the folder of the copy, so this opens the copied database.
  ASSERT_EQ(open(u"Software\\Flush", &copied), ERROR_SUCCESS);
  EXPECT_EQ(get(copied, u"Durable")->second, (std::vector<BYTE>{7, 0, 0, 0}));
  // Closed while CORV_DEVICE still names the copy, because a handle is refused when another device
  // is current.
  RegCloseKey(copied);
  ::setenv("CORV_DEVICE", device_.folder().c_str(), 1);
}

TEST_F(RegistryTest, ValuesSurviveReopeningTheConnection) {
  HKEY key = create(u"Software\\Reopen");
  ASSERT_EQ(set(key, u"Name", REG_SZ, text_bytes(u"Подъём")), ERROR_SUCCESS);
  // The handle is kept across the closing. The read below has to connect again and still find the
  // key behind it.
  corv::registry::close_connection();
  EXPECT_EQ(get(key, u"name")->second, text_bytes(u"Подъём"));
  RegCloseKey(key);
}

// Rows written by something other than these calls (or damaged) must not crash a reader.
TEST_F(RegistryTest, OddRowsInTheDatabaseDoNotCrashReaders) {
  HKEY key = create(u"Software\\Odd");
  corv::registry::KeyId id = 0;
  ASSERT_EQ(corv::registry::key_of_handle(key, &id), ERROR_SUCCESS);
  sqlite3* database = nullptr;
  // A connection of the test's own goes round the checks of the Reg* calls, which would not write
  // such rows.
  ASSERT_EQ(sqlite3_open(corv::registry_database().c_str(), &database), SQLITE_OK);
  // Waits up to 5000 milliseconds for a lock held by another connection instead of failing at
  // once.
  sqlite3_busy_timeout(database, 5000);
  // SQLite lets a column hold data of another kind, which gives text or a number where bytes
  // belong and text as a type. 1099511627776 is 2 to the 40th and does not fit a DWORD, ff and c0
  // are not valid UTF-8, and Loop is its own parent.
  const char* rows =
      "INSERT INTO registry_values (key, name, folded, type, data) VALUES"
      " (?1, 'TextData', 'textdata', 4, 'not a blob'),"
      " (?1, 'IntegerData', 'integerdata', 1, 42),"
      " (?1, 'ShortDword', 'shortdword', 4, x'0102'),"
      " (?1, 'HugeType', 'hugetype', 1099511627776, x'00'),"
      " (?1, CAST(x'ff41' AS TEXT), 'badname', 3, x'01'),"
      " (?1, 'TextType', 'texttype', 'sz', x'01');"
      "INSERT INTO registry_keys (id, parent, name, folded) VALUES (1000, 1000, 'Loop', 'loop');"
      "INSERT INTO registry_keys (parent, name, folded) VALUES (?1, CAST(x'c0' AS TEXT), 'bad');";
  // sqlite3_prepare_v2 compiles one statement and moves the pointer behind it, so the loop runs
  // once for each of the three and stops at the final zero.
  for (const char* statement = rows; *statement != 0;) {
    sqlite3_stmt* prepared = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database, statement, -1, &prepared, &statement), SQLITE_OK);
    // The Loop statement has no parameter; binding to it returns an error that changes nothing, so
    // the result is not checked.
    sqlite3_bind_int64(prepared, 1, id);
    EXPECT_EQ(sqlite3_step(prepared), SQLITE_DONE);
    // Each statement must be finalized before sqlite3_close, which otherwise refuses to close the
    // connection.
    sqlite3_finalize(prepared);
  }
  sqlite3_close(database);

  // The row whose name is not valid UTF-8 is left out here, since no UTF-16 name is sure to match
  // it; list_values below counts it.
  for (const char16_t* name :
       {u"TextData", u"IntegerData", u"ShortDword", u"HugeType", u"TextType"}) {
    SCOPED_TRACE(corv::to_utf8(name));
    DWORD size = 0;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(key, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    // The extra byte keeps data() from being null for an empty value; with a null pointer the
    // second call would be another size query.
    std::vector<BYTE> data(size + 1);
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
  }
  // A dword too short for the reader's DWORD comes back with its real size.
  DWORD number = 0xAAAAAAAA;
  DWORD size = sizeof number;
  EXPECT_EQ(RegQueryValueExW(key, u"ShortDword", nullptr, nullptr, reinterpret_cast<BYTE*>(&number),
                             &size),
            ERROR_SUCCESS);
  // Two of the four bytes were filled and the call still succeeded, so a reader has to look at the
  // size before using the number.
  EXPECT_EQ(size, 2u);

  std::vector<corv::registry::Value> values;
  EXPECT_EQ(corv::registry::list_values(id, &values), ERROR_SUCCESS);
  // All six rows are listed, including the one with the unreadable name.
  EXPECT_EQ(values.size(), 6u);
  std::vector<corv::registry::Subkey> subkeys;
  EXPECT_EQ(corv::registry::list_subkeys(1000, &subkeys), ERROR_SUCCESS);
  // A walk down the tree that met Loop below itself would never end.
  EXPECT_TRUE(subkeys.empty()) << "a key listed as its own subkey";
  EXPECT_EQ(corv::registry::list_subkeys(id, &subkeys), ERROR_SUCCESS);
  // The subkey with the invalid name is still listed.
  EXPECT_EQ(subkeys.size(), 1u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DatabaseThatIsNotSqliteIsSetAsideAndTheRegistryStartsAfresh) {
  // The connection has to go first: on Linux an open one would keep using the removed file and not
  // see the new one.
  corv::registry::close_connection();
  std::filesystem::remove(corv::registry_database());
  {
    // The inner block closes the stream, so all 4096 bytes are in the file before the registry
    // opens it.
    std::ofstream garbage(corv::registry_database(), std::ios::binary);
    garbage << std::string(4096, 'x');
  }
  HKEY key = nullptr;
  // The very first call succeeds, so the caller does not notice that the old file was replaced.
  EXPECT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, nullptr, 0, 0, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  EXPECT_NE(key, nullptr);
  RegCloseKey(key);
  bool kept = false;
  for (const auto& entry :
       std::filesystem::directory_iterator(corv::registry_database().parent_path())) {
    // rfind with position 0 tests whether the name starts with this text; what follows it is left
    // open. The size of 4096 shows that the file was kept whole.
    if (entry.path().filename().string().rfind("registry.db.damaged-", 0) == 0) {
      kept = std::filesystem::file_size(entry.path()) == 4096;
    }
  }
  EXPECT_TRUE(kept) << "the file that is not a database is kept aside";
  corv::registry::close_connection();
}

}  // namespace
