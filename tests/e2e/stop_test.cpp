// corv stop leaves nothing of the device running: the programs end first (and re-arm
// their alarms on the way out), then the notification service.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "corv/window.h"
#include "e2e/e2e_fixture.h"
#include "notify/notify_service.h"

namespace corv::testing {
namespace {
namespace fs = std::filesystem;

using StopTest = EndToEndTest;

// Processes other than this test that belong to the device: CORV_DEVICE names it in their
// environment, or their executable lies below its folder.
std::vector<std::string> processes_of(const fs::path& device) {
  std::vector<std::string> found;
  std::string marker = "CORV_DEVICE=" + device.string();
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (name == std::to_string(::getpid())) continue;
    std::ifstream in(entry.path() / "environ", std::ios::binary);
    std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string executable = fs::read_symlink(entry.path() / "exe", error).string();
    bool in_environment = false;
    for (size_t begin = 0; begin < environment.size();) {
      size_t end = environment.find('\0', begin);
      if (end == std::string::npos) end = environment.size();
      in_environment = in_environment || environment.compare(begin, end - begin, marker) == 0;
      begin = end + 1;
    }
    if (in_environment || executable.rfind(device.string() + "/", 0) == 0) {
      found.push_back(name + " " + executable);
    }
  }
  return found;
}

TEST_F(StopTest, StopLeavesNoProcessOfTheDeviceRunning) {
  set_alarm(0, true, 7, 0);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_NE(start(kMainProgram, nullptr), 0u);
    ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"Corvane") != nullptr; }));
    // With the main program running, the manager only registers and stays resident.
    ASSERT_NE(start(kManagerProgram, nullptr), 0u);
    ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvmgr", u"Corvmgr") != nullptr; }));
    // Arming started the service, if the last round's stop had ended it.
    ASSERT_TRUE(wait_until([] { return notify::running_daemon_pid().has_value(); }));

    ASSERT_EQ(corv({"stop"}), 0);
    EXPECT_EQ(processes_of(device_.folder()), std::vector<std::string>{});
    EXPECT_FALSE(notify::running_daemon_pid().has_value()) << "the service runs again";
    std::error_code error;
    EXPECT_TRUE(fs::is_empty(device_.folder() / "run/programs", error)) << "program records left";
  }
}

}  // namespace
}  // namespace corv::testing
