// The manager hands an event to a running main program and brings it to the front with
// its topmost owned window, so a dialog that is ringing stays in front of the main window.
// A stand-in main program (the window peer as "Corvane") owns one visible window.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "core/program_messages.h"
#include "e2e/e2e_fixture.h"
#include "support/host_program.h"

extern char** environ;

namespace corv::testing {
namespace {

using EventForwardTest = EndToEndTest;

// The stand-in main program, ended however the test ends.
struct PeerProcess {
  pid_t pid = 0;
  ~PeerProcess() {
    if (pid == 0) return;
    PostMessageW(FindWindowW(u"Corvane", u"Corvane"), WM_CLOSE, 0, 0);
    int status = 0;
    if (!wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
};

TEST_F(EventForwardTest, TheEventBringsTheMainWindowsOwnedWindowToTheFront) {
  std::filesystem::path record = device_.folder() / "peer.txt";
  std::vector<std::string> arguments = {CORV_WINDOW_PEER, record.string(), "main"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  PeerProcess peer;
  ASSERT_EQ(posix_spawn(&peer.pid, CORV_WINDOW_PEER, nullptr, nullptr, argv.data(), environ), 0);
  ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"PeerDialog") != nullptr; }));
  HWND main_window = FindWindowW(u"Corvane", u"Corvane");
  HWND owned = FindWindowW(u"Corvane", u"PeerDialog");
  ASSERT_NE(main_window, nullptr);
  // The main window alone in front, as after the user went back to the clock.
  SetForegroundWindow(main_window);
  ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == main_window; }))
      << GetForegroundWindow();

  DWORD manager = start(kManagerProgram, u"/ID:3");
  ASSERT_NE(manager, 0u);
  std::string posted = std::to_string(WM_ALARM_EVENT) + " 3 0";
  bool handed = wait_until([&] { return read_host_file(record).find(posted) != std::string::npos; },
                           std::chrono::seconds(15));
  EXPECT_TRUE(handed) << read_host_file(record);
  EXPECT_EQ(GetForegroundWindow(), owned) << "the main window came forward without its dialog";

  PostMessageW(FindWindowW(u"Corvmgr", u"Corvmgr"), WM_CLOSE, 0, 0);
  EXPECT_EQ(wait_for_exit(manager), 0);
}

}  // namespace
}  // namespace corv::testing
