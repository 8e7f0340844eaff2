// The registry shared by processes: concurrent writers lose nothing, and a writer killed at
// any moment leaves only whole values, every write it finished, and a sound database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/device.h"
#include "base/unicode.h"
#include "corv/registry.h"
#include "registry/registry_store.h"
#include "support/test_device.h"

namespace {

using corv::testing::TestDevice;

// A forked child, killed and reaped when the test leaves early.
class Child {
 public:
  // body runs in the child, which ends with its result and runs none of the test program's
  // exit handlers.
  template <typename Body>
  explicit Child(Body body) {
    // The child works on a copy of the parent's memory, so what body changes there is not seen by
    // the parent; results must travel through the exit status, a pipe or the registry. If fork
    // fails, pid_ is -1 and started() is false.
    pid_ = ::fork();
    if (pid_ == 0) ::_exit(body());
  }
  // Two owners of one pid would both signal and reap it, and the second could hit an unrelated
  // process that got the number later.
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    // pid_ is -1 after wait() or a failed fork. The check matters because kill() with -1 signals
    // every process this user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait();
  }

  // True from a successful fork until wait() has reaped the child.
  bool started() const { return pid_ > 0; }
  // Sends the signal and returns at once; wait() must follow to be sure that the child is gone. Do
  // not call it after wait(), when pid_ is -1.
  void kill() { ::kill(pid_, SIGKILL); }
  // The wait status.
  int wait() {
    int status = 0;
    // A signal handled by the parent can interrupt waitpid with EINTR while the child still runs,
    // so the call is repeated.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the number may be given to another process; forgetting it keeps the destructor
    // from signalling that one.
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

// Opens the key if it exists and creates it otherwise. Failure is returned as null rather than
// asserted, because forked children call this too and can report only through their exit code. The
// caller closes the handle.
HKEY create_key(const std::u16string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

// Asks for the size first and then reads into a buffer of that size. A missing value gives
// nullopt.
std::optional<std::vector<BYTE>> read_value(HKEY key, const char16_t* name) {
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The value may grow between the two calls while another process writes it.
  for (;;) {
    // After ERROR_MORE_DATA, size holds the size now needed, so the next round allocates enough: a
    // value that grew from 100 to 2000 bytes is read with a 2000-byte buffer.
    std::vector<BYTE> data(size);
    LONG result = RegQueryValueExW(key, name, nullptr, nullptr, data.data(), &size);
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) return std::nullopt;
    // The value may also have shrunk since its size was asked. Without the cut, zeros left at the
    // end would make a whole value look torn.
    data.resize(size);
    return data;
  }
}

std::u16string decimal(uint64_t number) { return corv::to_utf16(std::to_string(number)); }

TEST(RegistryProcessesTest, ConcurrentWritersLoseNothing) {
  TestDevice device;
  constexpr DWORD kRounds = 300;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);

  // Each child writes its own values, overwrites one shared value, and creates the same keys
  // as the other child; it records how many of those keys it was the one to create.
  auto writer = [&](DWORD child) {
    ::close(start[1]);
    char byte;
    // No byte is ever sent. read returns 0 once the last write end is closed, so each child closes
    // its own copy first and the parent closes its end after both forks; this releases the two
    // children at about the same time.
    while (::read(start[0], &byte, 1) > 0) {
    }
    // The parent has not created this key, so the children race for it as well.
    HKEY key = create_key(u"Software\\Race");
    if (key == nullptr) return 10;
    int failures = 0;
    DWORD created = 0;
    for (DWORD round = 0; round < kRounds; ++round) {
      // Round 5 gives 100005 in child 1 and 200005 in child 2. With 300 rounds the two ranges
      // cannot meet, so a value tells who wrote it.
      DWORD value = child * 100000 + round;
      std::u16string name = u"Child" + decimal(child) + u"_" + decimal(round);
      auto* bytes = reinterpret_cast<const BYTE*>(&value);
      if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, bytes, 4) != ERROR_SUCCESS) ++failures;
      if (RegSetValueExW(key, u"Shared", 0, REG_DWORD, bytes, 4) != ERROR_SUCCESS) ++failures;
      HKEY made = nullptr;
      DWORD disposition = 0;
      std::u16string path = u"Software\\Race\\Both\\" + decimal(round);
      if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &made,
                          &disposition) != ERROR_SUCCESS) {
        ++failures;
        // No key was handed out, so there is nothing to count or close.
        continue;
      }
      if (disposition == REG_CREATED_NEW_KEY) ++created;
      RegCloseKey(made);
    }
    // An exit status carries 8 bits, in which 300 would arrive as 44, so the count goes back to
    // the parent through the registry.
    std::u16string name = u"Created" + decimal(child);
    if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&created),
                       4) != ERROR_SUCCESS) {
      ++failures;
    }
    RegCloseKey(key);
    return failures == 0 ? 0 : 1;
  };
  Child first([&] { return writer(1); });
  Child second([&] { return writer(2); });
  ::close(start[0]);
  ::close(start[1]);
  ASSERT_TRUE(first.started() && second.started());
  // This compares the raw wait status, which is 0 only for a normal exit with code 0; a child
  // ended by a signal fails the check too.
  EXPECT_EQ(first.wait(), 0) << "a write of the first child failed";
  EXPECT_EQ(second.wait(), 0) << "a write of the second child failed";

  HKEY key = create_key(u"Software\\Race");
  ASSERT_NE(key, nullptr);
  for (DWORD child : {1u, 2u}) {
    for (DWORD round = 0; round < kRounds; ++round) {
      std::u16string name = u"Child" + decimal(child) + u"_" + decimal(round);
      auto data = read_value(key, name.c_str());
      ASSERT_TRUE(data.has_value()) << corv::to_utf8(name) << " was lost";
      DWORD value = 0;
      std::memcpy(&value, data->data(), sizeof value);
      EXPECT_EQ(value, child * 100000 + round);
    }
  }
  // A value that is missing or not four bytes long counts as 0.
  auto created_by = [&](const char16_t* name) {
    DWORD value = 0;
    if (auto data = read_value(key, name); data && data->size() == 4) {
      std::memcpy(&value, data->data(), 4);
    }
    return value;
  };
  // If looking for a key and creating it were not one step, both children could claim the same key
  // and the sum would exceed 300.
  EXPECT_EQ(created_by(u"Created1") + created_by(u"Created2"), kRounds)
      << "every shared key is created by exactly one of the two";
  // Each child writes Shared in rising order, so whichever came last left its round 299: 100299 or
  // 200299.
  DWORD shared = created_by(u"Shared");
  EXPECT_TRUE(shared == 100000 + kRounds - 1 || shared == 200000 + kRounds - 1)
      << "the shared value is " << shared << ", not one of the two last writes";
  RegCloseKey(key);
}

// Values that carry their own number, so a reader tells a whole value from a torn one.
std::vector<BYTE> blob_for(uint64_t number) {
  // The size runs from 8 to 3007 bytes and changes with the number: 100 gives 8 + 3700 % 3000 =
  // 708.
  std::vector<BYTE> data(8 + (number * 37) % 3000);
  std::memcpy(data.data(), &number, 8);
  // Each filler byte differs from the one at the same place for the next number, so a mix of two
  // successive writes does not match either.
  for (size_t at = 8; at < data.size(); ++at) data[at] = static_cast<BYTE>(number + at);
  return data;
}

std::vector<BYTE> text_for(uint64_t number) {
  // For 42 this is "value 42 " followed by 42 % 40 = 2 letters, so the length varies here as well.
  std::u16string text = u"value " + decimal(number) + u" " + std::u16string(number % 40, u'я');
  // The added 1 takes in the terminator.
  std::vector<BYTE> data(reinterpret_cast<const BYTE*>(text.c_str()),
                         reinterpret_cast<const BYTE*>(text.c_str() + text.size() + 1));
  return data;
}

std::optional<uint64_t> number_of_blob(const std::vector<BYTE>& data) {
  if (data.size() < 8) return std::nullopt;
  uint64_t number = 0;
  std::memcpy(&number, data.data(), 8);
  // Building the value again from its number checks both the size and each byte.
  if (data != blob_for(number)) return std::nullopt;
  return number;
}

std::optional<uint64_t> number_of_text(const std::vector<BYTE>& data) {
  std::string text;
  // "value " is six units, so the digits begin at byte 12. Just the low byte of each unit is
  // looked at; the comparison with text_for checks the rest.
  for (size_t at = 12; at + 1 < data.size() && data[at] >= '0' && data[at] <= '9'; at += 2) {
    text += static_cast<char>(data[at]);
  }
  // Any 19 digits fit in 64 bits, so stoull cannot throw on damaged data.
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t number = std::stoull(text);
  if (data != text_for(number)) return std::nullopt;
  return number;
}

// Writes Blob, Text and Counter with rising numbers until killed, telling the parent each
// number whose three writes have all returned.
int write_until_killed(uint64_t first, int report) {
  HKEY key = create_key(u"Software\\Crash");
  if (key == nullptr) return 10;
  // The loop has no end of its own. The function returns only on a failure, with 10 for the key,
  // 11 for a value and 12 for the pipe.
  for (uint64_t number = first;; ++number) {
    std::vector<BYTE> blob = blob_for(number);
    std::vector<BYTE> text = text_for(number);
    auto* counter = reinterpret_cast<const BYTE*>(&number);
    // The order Blob, Text, Counter is what the parent's checks rest on; changing it means
    // changing them. || keeps this order and stops at the first failure.
    if (RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size())) !=
            ERROR_SUCCESS ||
        RegSetValueExW(key, u"Text", 0, REG_SZ, text.data(), static_cast<DWORD>(text.size())) !=
            ERROR_SUCCESS ||
        RegSetValueExW(key, u"Counter", 0, REG_BINARY, counter, 8) != ERROR_SUCCESS) {
      return 11;
    }
    // Eight bytes are below the size up to which a pipe write is atomic, so a kill leaves either
    // the whole number in the pipe or none of it.
    if (::write(report, &number, sizeof number) != sizeof number) return 12;
  }
}

// A field is empty when its value is absent or not whole. The values are read one after another,
// so with a running writer they may belong to different numbers.
struct Snapshot {
  std::optional<uint64_t> blob, text, counter;
};

// Reads the three values; every one that is there must be whole.
Snapshot read_snapshot(HKEY key) {
  Snapshot snapshot;
  if (auto data = read_value(key, u"Blob")) {
    snapshot.blob = number_of_blob(*data);
    EXPECT_TRUE(snapshot.blob.has_value()) << "torn Blob of " << data->size() << " bytes";
  }
  if (auto data = read_value(key, u"Text")) {
    snapshot.text = number_of_text(*data);
    EXPECT_TRUE(snapshot.text.has_value()) << "torn Text of " << data->size() << " bytes";
  }
  if (auto data = read_value(key, u"Counter")) {
    EXPECT_EQ(data->size(), 8u) << "torn Counter";
    if (data->size() == 8) {
      uint64_t number = 0;
      std::memcpy(&number, data->data(), 8);
      snapshot.counter = number;
    }
  }
  return snapshot;
}

// Each iteration forks a writer, reads beside it, kills it after 0 to 12 milliseconds, and
// compares what is stored with the last number it reported.
TEST(RegistryProcessesTest, WriterKilledAtAnyMomentLeavesWholeValuesAndEveryFinishedWrite) {
  TestDevice device;
  constexpr int kIterations = 200;
  constexpr int kLongestRunMicroseconds = 12000;
  std::random_device entropy;
  const unsigned seed = entropy();
  // The seed brings back the same run times, though not the exact step at which a kill lands.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> run_time(0, kLongestRunMicroseconds);

  HKEY key = create_key(u"Software\\Crash");
  ASSERT_NE(key, nullptr);
  int killed_while_writing = 0;
  for (int iteration = 0; iteration < kIterations && !HasFailure(); ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    // The first writer starts at 1000000 and the second at 2000000, so values left by an earlier
    // writer are not taken for those of the current one.
    uint64_t first = static_cast<uint64_t>(iteration + 1) * 1000000;
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    Child writer([&] {
      ::close(report[0]);
      return write_until_killed(first, report[1]);
    });
    ::close(report[1]);
    ASSERT_TRUE(writer.started());

    // Read alongside the writer until the moment comes to kill it.
    auto kill_at = std::chrono::steady_clock::now() + std::chrono::microseconds(run_time(random));
    // Even with a run time of 0 the values are read once. The result is dropped because
    // read_snapshot itself checks that they are whole.
    do {
      read_snapshot(key);
    } while (std::chrono::steady_clock::now() < kill_at);
    writer.kill();
    int status = writer.wait();
    EXPECT_TRUE(WIFSIGNALED(status))
        << "the writer stopped by itself, exit code " << WEXITSTATUS(status);

    std::optional<uint64_t> last_reported;
    // Numbers sent before the kill stay in the pipe. read returns 0 after the last one because the
    // writer is dead and the parent has closed its own write end; with that end open the loop
    // would hang.
    uint64_t number = 0;
    while (::read(report[0], &number, sizeof number) == sizeof number) last_reported = number;
    ::close(report[0]);

    // The writer has been reaped, so nothing changes between these three reads.
    Snapshot after = read_snapshot(key);
    // Without a report the values may be absent or left from an earlier iteration, so their
    // wholeness is all that can be checked.
    if (!last_reported) continue;
    ++killed_while_writing;
    // Counter is written last: it holds the last reported number or the one after it, and
    // Blob and Text, written before it, hold its number or the next.
    ASSERT_TRUE(after.counter && after.blob && after.text);
    // After a report of 1000005 the Counter may be 1000006, if the kill fell between writing it
    // and reporting it.
    EXPECT_TRUE(*after.counter == *last_reported || *after.counter == *last_reported + 1)
        << "Counter " << *after.counter << " after the writer reported " << *last_reported;
    // With Counter at 1000006, Blob is 1000007 if the kill fell after the next Blob was written.
    EXPECT_TRUE(*after.blob == *after.counter || *after.blob == *after.counter + 1)
        << "Blob " << *after.blob << " with Counter " << *after.counter;
    EXPECT_TRUE(*after.text == *after.counter || *after.text == *after.counter + 1)
        << "Text " << *after.text << " with Counter " << *after.counter;
    // Text follows Blob in each round, so it may lag by one but not lead.
    EXPECT_LE(*after.text, *after.blob);
  }
  RegCloseKey(key);
  // Without this the test would pass even if each writer died before finishing a round.
  EXPECT_GT(killed_while_writing, 0) << "no writer ever got to write before it was killed";

  // Ends this process's own connection, so the check below reads the database through one opened
  // anew.
  corv::registry::close_connection();
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(corv::registry_database().c_str(), &database), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(database);

  // The Reg* calls have to connect again here, which shows that the database still takes new keys
  // and values.
  HKEY after = create_key(u"Software\\Crash\\After");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(RegSetValueExW(after, u"Works", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  RegCloseKey(after);
}

}  // namespace
