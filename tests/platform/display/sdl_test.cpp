// The SDL backend on a real X server (Xvfb): the host window is the screen times the
// scale, and SDL makes no OpenGL context behind it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/display/display_fixture.h"

extern char** environ;

namespace corv::testing {
namespace {

// A program on the PATH, or empty.
std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

class SdlBackendTest : public DisplayTest {
 protected:
  // Runs the display peer under its own Xvfb with the SDL backend until it has reported;
  // false when xvfb-run or Xvfb is missing.
  bool run_peer_under_xvfb(const std::vector<std::string>& peer_arguments);
};

TEST_F(SdlBackendTest, OpensAScaledWindowWithoutOpenGl) {
  if (!run_peer_under_xvfb({"report"})) {
    GTEST_SKIP() << "xvfb-run and Xvfb are needed for the SDL test (apt-get install xvfb)";
  }
  if (HasFatalFailure()) return;
  ASSERT_TRUE(peer_recorded("painted")) << "the peer never painted under Xvfb";
  EXPECT_TRUE(peer_recorded("backend sdl"));
  EXPECT_TRUE(peer_recorded("host 480 640")) << "240 x 320 at scale 2";
  EXPECT_TRUE(peer_recorded("gl no")) << "SDL loaded OpenGL behind the window surface";
  int threads = 0;
  for (const std::string& line : peer_record()) {
    if (line.rfind("threads ", 0) == 0) threads = std::stoi(line.substr(8));
  }
  EXPECT_GT(threads, 0);
  EXPECT_LT(threads, 8) << "an OpenGL context brings dozens of threads";
}

// What is typed on the host keyboard reaches the device as characters, so an alarm's name
// can be typed in the window; Backspace erases as the device's own.
TEST_F(SdlBackendTest, HostTypingReachesTheProgramAsCharacters) {
  if (!run_peer_under_xvfb({"report", "type"})) {
    GTEST_SKIP() << "xvfb-run and Xvfb are needed for the SDL test (apt-get install xvfb)";
  }
  if (HasFatalFailure()) return;
  ASSERT_TRUE(peer_recorded("backend sdl"));
  EXPECT_TRUE(peer_recorded("char 1071")) << "the Cyrillic letter typed";
  EXPECT_TRUE(peer_recorded("char 119")) << "the Latin letter typed";
  EXPECT_TRUE(peer_recorded("char 8")) << "Backspace";
}

bool SdlBackendTest::run_peer_under_xvfb(const std::vector<std::string>& peer_arguments) {
  std::string xvfb_run = find_program("xvfb-run");
  if (xvfb_run.empty() || find_program("Xvfb").empty()) return false;
  device_.set_property("scale", "2");
  device_.set_property("headless", "0");
  record_ = device_.folder() / "sdl.record";
  std::string program = CORV_DISPLAY_PEER;
  std::string record = record_.string();
  std::vector<std::string> texts = {xvfb_run, "-a", "-s", "-screen 0 800x800x24", program, record};
  texts.insert(texts.end(), peer_arguments.begin(), peer_arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // The peer must pick SDL: the display comes from xvfb-run, and headless is not forced.
  std::vector<std::string> environment;
  for (char** at = environ; *at != nullptr; ++at) {
    std::string entry = *at;
    if (entry.rfind("CORV_HEADLESS=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
        entry.rfind("WAYLAND_DISPLAY=", 0) == 0) {
      continue;
    }
    environment.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t runner = 0;
  if (::posix_spawn(&runner, xvfb_run.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
    ADD_FAILURE() << "xvfb-run did not start";
    return true;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (::waitpid(runner, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(runner, SIGTERM);
      ::waitpid(runner, &status, 0);
      ADD_FAILURE() << "the peer under Xvfb did not finish";
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace
}  // namespace corv::testing
