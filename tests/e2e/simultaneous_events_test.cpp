// Events due at the same moment: the service starts one manager for each, all at once.
// One of them becomes the resident manager and one main program rings; the others hand
// their events on, so no second main program rings beside the first. Under load a
// manager takes a while from looking for a resident one to showing its own window; here
// strace stretches that on purpose (every rename, which publishes a process's window
// list, waits a third of a second), so that every manager looks before any has shown.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

constexpr int kEvents = 4;

class SimultaneousEventsTest : public EndToEndTest {
 protected:
  void TearDown() override {
    EndToEndTest::TearDown();
    for (pid_t tracer : tracers_) {
      ::kill(tracer, SIGKILL);
      ::waitpid(tracer, nullptr, 0);
    }
  }

  // Starts the manager for an event, its renames slowed down.
  void StartSlowManager(int event_id) {
    std::string manager =
        (device_.root() / "Application Data" / "Corvane" / "Corvmgr.exe").string();
    std::vector<std::string> arguments = {"strace",
                                          "-f",
                                          "-qq",
                                          "-o",
                                          "/dev/null",
                                          "-e",
                                          "trace=rename,renameat,renameat2",
                                          "-e",
                                          "inject=rename,renameat,renameat2:delay_enter=300000",
                                          manager,
                                          "/ID:" + std::to_string(event_id)};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t tracer = 0;
    ASSERT_EQ(posix_spawnp(&tracer, "strace", nullptr, nullptr, argv.data(), environ), 0);
    tracers_.push_back(tracer);
  }

  // The managers still running.
  int RunningManagers() {
    int running = 0;
    for (pid_t tracer : tracers_) running += ::waitpid(tracer, nullptr, WNOHANG) == 0 ? 1 : 0;
    return running;
  }

  std::vector<pid_t> tracers_;
};

TEST_F(SimultaneousEventsTest, ManagersStartedAtOnceLeaveOneResidentAndOneRingingProgram) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  ASSERT_EQ(corv({"stop"}), 0);
  for (int index = 0; index < kEvents; ++index) set_alarm(index, true, 7, 0);
  for (int index = 0; index < kEvents; ++index) StartSlowManager(index);

  // One alarm rings; every other event reaches the ringing program while it rings.
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.open", "Corvane").empty(); },
                         std::chrono::seconds(40)));
  EXPECT_TRUE(
      wait_until([this] { return lines_of("window.receive", "Corvane").size() >= kEvents - 1u; },
                 std::chrono::seconds(40)))
      << "an event did not reach the ringing program";
  std::set<int64_t> ringing;
  for (const std::string& line : lines_of("dialog.open", "Corvane")) {
    ringing.insert(json_number(line, "pid").value_or(0));
  }
  EXPECT_EQ(ringing.size(), 1u) << "more than one main program rang";
  // Exactly one manager stays resident; the others have handed their events on and ended.
  EXPECT_TRUE(wait_until([this] { return RunningManagers() <= 1; }, std::chrono::seconds(20)));
  EXPECT_EQ(RunningManagers(), 1);
}

}  // namespace
}  // namespace corv::testing
