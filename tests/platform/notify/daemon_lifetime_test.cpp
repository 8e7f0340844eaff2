// A notification daemon lives no longer than its device folder: it never makes the folder
// anew (a test's or bench's temporary device would come back and keep it running for
// good), whether the folder went before the daemon got going or while it ran.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "notify/notify_service.h"
#include "platform/notify/notify_fixture.h"

extern char** environ;

namespace corv::testing {
namespace {
namespace fs = std::filesystem;

using DaemonLifetimeTest = NotifyTest;

// Starts the daemon in the foreground for the given device folder.
pid_t start_daemon_for(const fs::path& device) {
  std::vector<std::string> environment{"CORV_DEVICE=" + device.string()};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string(*entry).rfind("CORV_DEVICE=", 0) != 0) environment.emplace_back(*entry);
  }
  std::vector<char*> pointers;
  for (std::string& entry : environment) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  std::string program = CORV_NOTIFYD_BINARY;
  char* arguments[] = {program.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, pointers.data()) != 0) {
    return -1;
  }
  return pid;
}

// Waits for the process to end; kills it when it has not after the bound. True when it
// ended by itself.
bool ends_by_itself(pid_t pid, std::chrono::milliseconds bound) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return false;
}

// Removes the folder whole, as `rm -r` would, while the daemon may be removing its own
// files in it: an entry that vanishes under the walk makes the walk start again.
void remove_whole(const fs::path& folder) {
  for (int attempt = 0; attempt < 100 && fs::exists(folder); ++attempt) {
    std::error_code vanished;
    fs::remove_all(folder, vanished);
    if (vanished) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST_F(DaemonLifetimeTest, ADaemonWhoseDeviceIsGoneEndsAndNeverMakesItAnew) {
  struct Case {
    const char* name;
    bool remove_while_running;
  };
  for (const Case& row : {Case{"gone before the daemon started", false},
                          Case{"removed whole while the daemon ran", true}}) {
    SCOPED_TRACE(row.name);
    fs::path device = device_.folder() / "device";
    fs::create_directories(device);
    if (!row.remove_while_running) remove_whole(device);
    pid_t daemon = start_daemon_for(device);
    ASSERT_GT(daemon, 0);
    if (row.remove_while_running) {
      // It has its pid file once it is running.
      ASSERT_TRUE(wait_until([&] { return fs::exists(device / "run" / "notifyd.pid"); }));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      remove_whole(device);
      ASSERT_FALSE(fs::exists(device));
    }
    EXPECT_TRUE(ends_by_itself(daemon, std::chrono::seconds(5)))
        << "the daemon outlived its device";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(device)) << "the daemon made its removed device anew";
    remove_whole(device);
  }
}

}  // namespace
}  // namespace corv::testing
