// The stores across processes: a writer killed at any moment never leaves a torn value
// or a damaged database, and two writers of different alarms lose neither write.
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "base/device.h"
#include "core/core_fixture.h"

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

}  // namespace
}  // namespace corv::testing
