// A damaged registry.db: kept aside under a name with the time, rebuilt from what still
// reads, and said so, instead of a device that quietly starts with every alarm gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/device.h"
#include "corv/registry.h"
#include "support/device_log_reader.h"
#include "support/host_program.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {
namespace fs = std::filesystem;

constexpr int kAlarms = 40;  // enough rows for several pages
// The offsets below are computed from this, so it must match the page size of the database file.
constexpr size_t kPageBytes = 4096;

// Writes the index as a plain number, while write_alarms uses two characters for each key.
// alarm_key(0) ends in "0" and so names a different key from the "00" written there.
std::string alarm_key(int index) {
  return "Software\\Marlstone\\Corvane\\Alarms\\" + std::to_string(index);
}

struct Damage {
  const char* name;
  void (*apply)(const fs::path& database);
  // When false the test makes no claim about survivors; when true at least one name must be left.
  bool some_alarms_survive;
};

// Less than one page of 4096 bytes, so not even the first page is whole.
void cut_to_1000_bytes(const fs::path& database) { fs::resize_file(database, 1000); }

// Writes over the bytes in place and keeps the file's length. A failed assertion leaves only this
// function, and the caller goes on.
void overwrite_at(const fs::path& database, off_t offset, size_t length) {
  int file = ::open(database.c_str(), O_WRONLY);
  ASSERT_GE(file, 0);
  std::string garbage(length, '\x55');
  ASSERT_EQ(::pwrite(file, garbage.data(), garbage.size(), offset),
            static_cast<ssize_t>(garbage.size()));
  ::close(file);
}

// A page of values near the end; the keys, written first, stay readable.
void overwrite_a_page_of_values(const fs::path& database) {
  // Takes the page before the last: with 20 pages the offset is 18 * 4096 = 73728, and the bytes
  // up to 77823 are overwritten.
  size_t pages = fs::file_size(database) / kPageBytes;
  ASSERT_GT(pages, 6u);
  overwrite_at(database, static_cast<off_t>((pages - 2) * kPageBytes), kPageBytes);
}

// An SQLite file begins with a header of 100 bytes, so this destroys the header and nothing behind
// it.
void overwrite_the_header(const fs::path& database) { overwrite_at(database, 0, 100); }

class DamagedRegistryTest : public ::testing::TestWithParam<Damage> {
 protected:
  CommandRun corv(std::vector<std::string> arguments) {
    return run_device_command(std::move(arguments), device_.folder());
  }

  // Alarms written by another process, which ends; then leaving WAL mode folds
  // the write-ahead log into registry.db, so the damage hits the only copy.
  void write_alarms() {
    pid_t child = ::fork();
    // The child leaves through _exit on both paths, so it never runs the fixture's destructors or
    // the rest of the tests.
    if (child == 0) {
      for (int index = 0; index < kAlarms; ++index) {
        HKEY key = nullptr;
        // Units first, then tens: index 12 gives "21". The 40 keys stay distinct.
        std::u16string path = u"Software\\Marlstone\\Corvane\\Alarms\\" +
                              std::u16string(1, static_cast<char16_t>(u'0' + index % 10)) +
                              std::u16string(1, static_cast<char16_t>(u'0' + index / 10));
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
          ::_exit(1);
        }
        // 200 times one letter, chosen by the index: 0 gives 'a', 27 gives 'b'. With the
        // terminator that is 201 * 2 = 402 bytes, the size that RegSetValueExW is given.
        std::u16string name(200, u'a' + index % 26);
        RegSetValueExW(key, u"AlarmName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                       static_cast<DWORD>((name.size() + 1) * 2));
        DWORD hour = 7;
        RegSetValueExW(key, u"AThour", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hour), 4);
        // Flushed for each key, because _exit runs no destructors or exit handlers that could
        // still write something out.
        RegFlushKey(key);
        RegCloseKey(key);
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(registry_database().c_str(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(database);
    // Confirms that the log is gone; otherwise intact rows could still be read from it after the
    // damage.
    ASSERT_FALSE(fs::exists(registry_database().string() + "-wal"));
  }

  std::vector<fs::path> damaged_copies() const {
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(device_.folder())) {
      std::string name = entry.path().filename().string();
      // Files with -wal or -shm in their names can share the prefix. They are passed over so that
      // one repair counts as one copy.
      if (name.rfind("registry.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos) {
        copies.push_back(entry.path());
      }
    }
    return copies;
  }

  TestDevice device_;
};

TEST_P(DamagedRegistryTest, IsKeptAsideRebuiltFromWhatReadsAndReported) {
  write_alarms();
  GetParam().apply(registry_database());
  // Read before any command opens the registry, since the repair puts a new file in its place.
  std::string damaged = read_host_file(registry_database());

  // The first command to open the damaged file, so the repair and its message belong to this run,
  // although it only reads.
  CommandRun dump = corv({"reg", "dump", "Software\\Marlstone\\Corvane\\Alarms"});
  EXPECT_NE(dump.error.find("The registry was damaged"), std::string::npos) << dump.error;
  std::vector<fs::path> copies = damaged_copies();
  ASSERT_EQ(copies.size(), 1u);
  // A plain comparison, so that a failure does not print two binary files.
  EXPECT_TRUE(read_host_file(copies[0]) == damaged) << "the damaged file is kept as it was";
  EXPECT_NE(dump.error.find(copies[0].filename().string()), std::string::npos) << dump.error;
  EXPECT_FALSE(log_lines("registry.repaired").empty());

  // What is saved reads whole; the damaged pages' alarms are gone, not garbled.
  size_t names = 0;
  for (size_t at = dump.out.find("AlarmName = sz:"); at != std::string::npos;
       at = dump.out.find("AlarmName = sz:", at + 1)) {
    ++names;
  }
  if (GetParam().some_alarms_survive) {
    EXPECT_GT(names, 0u) << dump.error << dump.out.substr(0, 2000);
  }
  // Looks for the escape as text, a backslash followed by uFFFD, not for the character itself.
  EXPECT_EQ(dump.out.find("\\uFFFD"), std::string::npos);

  // The rebuilt registry works, and is not rebuilt again.
  ASSERT_EQ(corv({"reg", "set", alarm_key(0), "ATmin", "dword", "30"}).exit_code, 0);
  EXPECT_EQ(corv({"reg", "get", alarm_key(0), "ATmin"}).out, "30\n");
  // A second repair would have left a second copy.
  EXPECT_EQ(damaged_copies().size(), 1u);
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedRegistryTest,
    ::testing::Values(Damage{"CutTo1000Bytes", cut_to_1000_bytes, false},
                      Damage{"APageOfValuesOverwritten", overwrite_a_page_of_values, true},
                      Damage{"HeaderOverwritten", overwrite_the_header, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corv::testing
