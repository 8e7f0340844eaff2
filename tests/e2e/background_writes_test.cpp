// What the background programs write: the manager and the chime player store the handles
// they change and nothing else, so the user's values survive them, even while the user
// edits at the same moment.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "base/unicode.h"
#include "corv/registry.h"
#include "e2e/e2e_fixture.h"
#include "notify/notification_store.h"

extern char** environ;

namespace corv::testing {
namespace {

constexpr char kSettingsKey[] = "Software\\Marlstone\\Corvane";
constexpr char16_t kSettingsPath[] = u"Software\\Marlstone\\Corvane";
constexpr char16_t kAlarmOnePath[] = u"Software\\Marlstone\\Corvane\\Alarms\\0";
const std::string kWriter = std::string(CORV_BUILD_DIR) + "/tests/corv_store_writer";

// A value as the registry holds it now; nullopt-like empty result and false when missing.
bool StoredText(const char16_t* key_path, const char16_t* name, std::u16string* text) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, 0, &key) != ERROR_SUCCESS) return false;
  WCHAR buffer[MAX_PATH] = {0};
  DWORD size = sizeof buffer;
  LONG result =
      RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return false;
  *text = buffer;
  return true;
}

int64_t StoredNumber(const char16_t* key_path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, 0, &key) != ERROR_SUCCESS) return -1;
  DWORD value = 0;
  DWORD size = sizeof value;
  LONG result =
      RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? int64_t{value} : -1;
}

std::vector<int64_t> PendingHandlesOf(const std::u16string& arguments) {
  std::vector<int64_t> handles;
  for (const auto& row : notify::NotificationStore().pending()) {
    if (row.arguments == arguments) handles.push_back(row.handle);
  }
  return handles;
}

// The writer process, ended however the test ends.
struct WriterProcess {
  pid_t pid = 0;
  int status = 0;
  bool running() { return pid != 0 && waitpid(pid, &status, WNOHANG) == 0; }
  ~WriterProcess() {
    if (pid == 0 || !running()) return;
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
};

class BackgroundWritesTest : public EndToEndTest {
 protected:
  // The manager started with no command line and no main program, as after an install:
  // it re-arms everything and stays resident; the test then closes it.
  void RunPlainManager() {
    DWORD manager = start(kManagerProgram, nullptr);
    ASSERT_NE(manager, 0u);
    ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvmgr", u"Corvmgr") != nullptr; }));
    // Handled by its message loop, after the re-arm.
    PostMessageW(FindWindowW(u"Corvmgr", u"Corvmgr"), WM_CLOSE, 0, 0);
    ASSERT_EQ(wait_for_exit(manager), 0);
  }
};

TEST_F(BackgroundWritesTest, ThePlainManagerStoresTheChimeHandleAndLeavesTheUsersValues) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:00:00"}), 0);
  ASSERT_EQ(corv({"reg", "set", kSettingsKey, "Chime", "dword", "1"}), 0);
  ASSERT_EQ(corv({"reg", "set", kSettingsKey, "ChimeSound", "sz", "\\My Documents\\bell.ogg"}), 0);
  set_alarm(0, true, 7, 0);  // no name of its own

  RunPlainManager();

  std::u16string text;
  ASSERT_TRUE(StoredText(kSettingsPath, u"ChimeSound", &text));
  EXPECT_EQ(to_utf8(text), "\\My Documents\\bell.ogg");
  EXPECT_FALSE(StoredText(kAlarmOnePath, u"AlarmName", &text))
      << "the manager stored its own default name \"" << to_utf8(text) << "\"";
  std::vector<int64_t> chimes = PendingHandlesOf(u"/ID:255");
  ASSERT_EQ(chimes.size(), 1u);
  EXPECT_EQ(StoredNumber(kSettingsPath, u"ChimeHandle"), chimes[0]);
  std::vector<int64_t> alarms = PendingHandlesOf(u"/ID:0");
  ASSERT_EQ(alarms.size(), 1u);
  EXPECT_EQ(StoredNumber(kAlarmOnePath, u"AlarmHandle"), alarms[0]);
}

TEST_F(BackgroundWritesTest, AnAlarmWithoutANameRingsAsAlarmOneAfterTheManagerRan) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:59:56"}), 0);
  set_alarm(0, true, 7, 0);
  ASSERT_EQ(corv({"start", "Corvmgr", "AppRunAfterTimeChange"}), 0);
  std::u16string text;
  EXPECT_FALSE(StoredText(kAlarmOnePath, u"AlarmName", &text)) << to_utf8(text);

  // The service starts the manager at 07:00, which starts the main program to ring.
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.open", "Corvane").empty(); },
                         std::chrono::seconds(30)));
  EXPECT_EQ(json_field(lines_of("dialog.open", "Corvane").front(), "caption"), "Alarm 1");

  // The user stops the ring and closes the programs, whose exit re-arms while the
  // notification service still runs.
  ASSERT_EQ(corv({"key", "F2"}), 0);
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
  for (const char16_t* name : {u"Corvane", u"Corvmgr"}) {
    PostMessageW(FindWindowW(name, name), WM_CLOSE, 0, 0);
    EXPECT_TRUE(wait_until([name] { return FindWindowW(name, name) == nullptr; }));
  }
  ASSERT_TRUE(wait_until([this] { return !lines_of("process.exit", "Corvane").empty(); }));
}

TEST_F(BackgroundWritesTest, EditsMadeWhileTheManagerRearmsAreNeverUndone) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T06:00:00"}), 0);
  ASSERT_EQ(corv({"reg", "set", kSettingsKey, "Chime", "dword", "1"}), 0);
  set_alarm(0, true, 7, 0);
  set_alarm(3, true, 8, 30);

  // The user's side: alarm 1 and the chime sound edited over and over, each edit checked.
  std::vector<std::string> arguments = {kWriter, "edit", "0", "400"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  WriterProcess writer;
  ASSERT_EQ(posix_spawn(&writer.pid, kWriter.c_str(), nullptr, nullptr, argv.data(), environ), 0);

  // The manager's side meanwhile: re-arms after time changes and plain starts.
  int runs = 0;
  while (writer.running()) {
    if (runs % 2 == 0) {
      ASSERT_EQ(corv({"start", "Corvmgr", "AppRunAfterTimeChange"}), 0);
    } else {
      RunPlainManager();
    }
    ++runs;
  }
  ASSERT_TRUE(WIFEXITED(writer.status));
  EXPECT_EQ(WEXITSTATUS(writer.status), 0) << "edits undone by a re-arm, in " << runs << " re-arms";
  EXPECT_GT(runs, 1) << "the writer ended before the re-arms ran";

  // The last edit stands, and each armed event is pending once, under its stored handle.
  std::u16string text;
  ASSERT_TRUE(StoredText(kAlarmOnePath, u"AlarmName", &text));
  EXPECT_EQ(to_utf8(text), "E399");
  ASSERT_EQ(corv({"start", "Corvmgr", "AppRunAfterTimeChange"}), 0);
  std::vector<int64_t> alarms = PendingHandlesOf(u"/ID:0");
  ASSERT_EQ(alarms.size(), 1u);
  EXPECT_EQ(StoredNumber(kAlarmOnePath, u"AlarmHandle"), alarms[0]);
}

}  // namespace
}  // namespace corv::testing
