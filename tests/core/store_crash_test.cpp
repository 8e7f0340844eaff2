// The stores across processes: a writer killed at any moment never leaves a torn value
// or a damaged database, and two writers of different alarms lose neither write.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "base/device.h"
#include "core/core_fixture.h"
#include "registry/registry_store.h"

extern char** environ;

namespace corv::testing {
namespace {

const std::string kWriter = std::string(CORV_BUILD_DIR) + "/tests/corv_store_writer";

pid_t StartWriter(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kWriter);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, kWriter.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// A writer whose standard output comes back through a pipe: its pid and the pipe's end.
std::pair<pid_t, int> StartWriterWithOutput(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kWriter);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, kWriter.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  return {pid, ends[0]};
}

// How many writers the kill storm kills: CORV_KILL_STORM, else a count that keeps the
// suite quick (the full storm is CORV_KILL_STORM=1000).
int KillStormKills() {
  const char* set = std::getenv("CORV_KILL_STORM");
  int kills = set != nullptr ? std::atoi(set) : 0;
  return kills > 0 ? kills : 100;
}

// A text the writer made carries its generation twice: "<lead><n><filler><n>".
bool WholeGeneration(const std::u16string& text, char16_t lead, size_t filler_length) {
  if (text.empty() || text[0] != lead) return false;
  size_t digits = 0;
  while (1 + digits < text.size() && text[1 + digits] >= u'0' && text[1 + digits] <= u'9') {
    ++digits;
  }
  std::u16string number = text.substr(1, digits);
  return digits > 0 && text.size() == 1 + 2 * digits + filler_length &&
         text.substr(1 + digits + filler_length) == number;
}

class StoreCrashTest : public CoreTest {
 protected:
  // Every value is the default or one whole generation of the writer.
  void ExpectNothingTorn() {
    ResetAlarms();
    LoadAlarms();
    for (int index = 0; index < AlarmCount; ++index) {
      std::u16string name = AlarmTable[index].AlarmName;
      std::u16string sound = AlarmTable[index].AlarmSound;
      if (name != u"БезИмени") {
        ASSERT_TRUE(WholeGeneration(name, u'N', 1)) << "alarm " << index << " name torn";
      }
      if (sound != u"buzz.wav") {
        ASSERT_TRUE(WholeGeneration(sound, u'S', 200)) << "alarm " << index << " sound torn";
      }
      ASSERT_LT(AlarmTable[index].AThour, 24u);
      ASSERT_LT(AlarmTable[index].ATmin, 60u);
    }
    LoadSettings();
    std::u16string path = Settings.SleepPath;
    if (!path.empty()) {
      ASSERT_TRUE(WholeGeneration(path, u'P', 200)) << "sleep path torn";
    }
  }
};

TEST_F(StoreCrashTest, WriterKilledAtRandomMomentsNeverTearsAValue) {
  ASSERT_TRUE(CreateAlarmTable());
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> pause_us(0, 25000);
  for (int round = 0; round < 300; ++round) {
    pid_t writer = StartWriter({"stream"});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(pause_us(random));
    // Read while it writes, then kill it wherever it is.
    do {
      ExpectNothingTorn();
      if (HasFatalFailure()) break;
    } while (std::chrono::steady_clock::now() < deadline);
    kill(writer, SIGKILL);
    WaitFor(writer);
    if (HasFatalFailure()) return;
  }
  ExpectNothingTorn();

  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(registry_database().c_str(), &database), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(database);
}

TEST_F(StoreCrashTest, TwoWritersOfDifferentAlarmsLoseNeitherWrite) {
  pid_t first = StartWriter({"one", "1", "A"});
  pid_t second = StartWriter({"one", "2", "B"});
  EXPECT_EQ(WaitFor(first), 0);
  EXPECT_EQ(WaitFor(second), 0);
  ASSERT_TRUE(CreateAlarmTable());
  ResetAlarms();
  LoadAlarms();
  EXPECT_EQ(std::u16string(AlarmTable[1].AlarmName), u"A199");
  EXPECT_EQ(std::u16string(AlarmTable[2].AlarmName), u"B199");
  EXPECT_EQ(AlarmTable[1].ATmin, 199u % 60u);
  EXPECT_EQ(AlarmTable[2].ATmin, 199u % 60u);
}

TEST_F(StoreCrashTest, KillStormOfTwoWritersAtOnceWithAReaderKeepsEveryValueWhole) {
  ASSERT_TRUE(CreateAlarmTable());
  const int kills = KillStormKills();
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> pause_us(0, 20000);
  auto started = std::chrono::steady_clock::now();
  long reads = 0;
  for (int killed = 0; killed < kills;) {
    pid_t writers[2] = {StartWriter({"stream"}), StartWriter({"stream"})};
    // Each is killed at its own moment, the reader reading all the while.
    for (pid_t writer : writers) {
      auto deadline =
          std::chrono::steady_clock::now() + std::chrono::microseconds(pause_us(random));
      do {
        ExpectNothingTorn();
        ++reads;
        if (HasFatalFailure()) break;
      } while (std::chrono::steady_clock::now() < deadline);
      kill(writer, SIGKILL);
      ++killed;
    }
    for (pid_t writer : writers) WaitFor(writer);
    if (HasFatalFailure()) return;
  }
  ExpectNothingTorn();

  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(registry_database().c_str(), &database), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
  sqlite3_finalize(check);
  sqlite3_close(database);
  EXPECT_EQ(verdict, "ok");
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "kill storm: %d writers killed, two at a time; %ld whole reads meanwhile; "
      "integrity_check %s; %.1f s\n",
      kills, reads, verdict.c_str(), seconds);
}

// A stand-in for a power loss: the writer is killed and its write-ahead log thrown away.
// What RegFlushKey had made durable before the kill is still there.
TEST_F(StoreCrashTest, FlushedValuesSurviveTheLossOfTheWriteAheadLog) {
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> pause_ms(20, 300);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    auto [writer, output] = StartWriterWithOutput({"flush", "3"});
    ASSERT_GT(writer, 0);
    // Killed some time after its first flush, however slow its start.
    std::string printed;
    char buffer[4096];
    ssize_t got;
    while (printed.find('\n') == std::string::npos &&
           (got = read(output, buffer, sizeof buffer)) > 0) {
      printed.append(buffer, got);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    kill(writer, SIGKILL);
    WaitFor(writer);
    while ((got = read(output, buffer, sizeof buffer)) > 0) printed.append(buffer, got);
    close(output);
    // The last whole line is the last generation flushed before the kill.
    size_t end = printed.rfind('\n');
    ASSERT_NE(end, std::string::npos) << "the writer flushed nothing";
    size_t begin = printed.rfind('\n', end - 1);
    long flushed = std::atol(printed.substr(begin == std::string::npos ? 0 : begin + 1).c_str());

    registry::close_connection();
    std::filesystem::remove(registry_database().string() + "-wal");
    std::filesystem::remove(registry_database().string() + "-shm");

    auto [reader, names] = StartWriterWithOutput({"name", "3"});
    EXPECT_EQ(WaitFor(reader), 0);
    std::string name;
    while ((got = read(names, buffer, sizeof buffer)) > 0) name.append(buffer, got);
    close(names);
    ASSERT_EQ(name.rfind("F", 0), 0u) << name;
    EXPECT_GE(std::atol(name.c_str() + 1), flushed) << "a flushed name was lost";
  }
}

}  // namespace
}  // namespace corv::testing
