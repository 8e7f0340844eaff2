// The programs the service starts get the user's session as it is, never the switches of
// whichever process started the service: a daemon started with CORV_HEADLESS=1 and
// SDL_AUDIODRIVER=dummy in its environment starts the recorder without them and with the
// display of the systemd user manager (a stand-in on a private session bus), else of the
// session that a program of the device recorded last.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "base/graphical_session.h"
#include "platform/notify/notify_fixture.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {
namespace fs = std::filesystem;

// A program of this machine, or empty.
std::string find_program(const char* name) {
  for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    std::string candidate = std::string(folder) + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

struct Handover {
  const char* name;
  // What the stand-in user manager answers; no user manager at all when null.
  std::vector<std::string> const* manager;
  const char* recorded_display;                 // DISPLAY of the recorded session
  std::map<std::string, std::string> expected;  // variables the program must have
};

void PrintTo(const Handover& handover, std::ostream* out) { *out << handover.name; }

const std::vector<std::string> kDesktopManager = {"HOME=/home/elsewhere",
                                                  "DISPLAY=:71",
                                                  "WAYLAND_DISPLAY=wayland-71",
                                                  "XAUTHORITY=/run/user/71/xauth",
                                                  "PULSE_SERVER=unix:/run/user/71/pulse/native",
                                                  "XDG_RUNTIME_DIR=/run/user/71",
                                                  "CORV_HEADLESS=1"};
// A user manager started before the desktop exported its display.
const std::vector<std::string> kEarlyManager = {"XDG_RUNTIME_DIR=/run/user/71",
                                                "PIPEWIRE_REMOTE=pipewire-71"};

class SessionHandoverTest : public NotifyTest, public ::testing::WithParamInterface<Handover> {
 protected:
  void TearDown() override {
    NotifyTest::TearDown();
    for (pid_t pid : helpers_) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    for (const char* name : {"CORV_HEADLESS", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "DISPLAY",
                             "DBUS_SESSION_BUS_ADDRESS"}) {
      restore(name);
    }
  }

  // Sets a variable of this process (which the daemon will inherit) for the test's span.
  void set_variable(const char* name, const std::string& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name, value.c_str(), 1);
  }
  void restore(const char* name) {
    auto found = saved_.find(name);
    if (found == saved_.end()) return;
    if (found->second) {
      ::setenv(name, found->second->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  // Starts a helper that runs until the test ends; what it says goes to helpers.log.
  pid_t spawn(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string log = (device_.folder() / "helpers.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return 0;
    helpers_.push_back(pid);
    return pid;
  }

  // A private session bus with the stand-in user manager on it, answering `environment`.
  ::testing::AssertionResult start_user_manager(const std::vector<std::string>& environment) {
    std::string bus_daemon = find_program("dbus-daemon");
    if (bus_daemon.empty()) return ::testing::AssertionFailure() << "no dbus-daemon";
    fs::path socket = device_.folder() / "bus";
    fs::path config = device_.folder() / "bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << socket.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    if (spawn({bus_daemon, "--nofork", "--nopidfile", "--config-file=" + config.string()}) == 0) {
      return ::testing::AssertionFailure() << "dbus-daemon did not start";
    }
    if (!wait_until([&] { return fs::exists(socket); })) {
      return ::testing::AssertionFailure() << "dbus-daemon made no socket";
    }
    set_variable("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.string());
    fs::path ready = device_.folder() / "manager.ready";
    std::vector<std::string> arguments{CORV_FAKE_USER_MANAGER, ready.string()};
    arguments.insert(arguments.end(), environment.begin(), environment.end());
    if (spawn(arguments) == 0 || !wait_until([&] { return fs::exists(ready); })) {
      return ::testing::AssertionFailure() << "the stand-in user manager did not start";
    }
    return ::testing::AssertionSuccess();
  }

  std::vector<pid_t> helpers_;
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_P(SessionHandoverTest, StartedProgramsGetTheSessionAndNoneOfTheStartersSwitches) {
  const Handover& handover = GetParam();
  if (handover.manager != nullptr && find_program("dbus-daemon").empty()) {
    GTEST_SKIP() << "dbus-daemon is needed for the stand-in user manager (apt-get install "
                    "dbus-daemon)";
  }

  // A program of the device that opened a window recorded its session.
  set_variable("DISPLAY", handover.recorded_display);
  record_graphical_session();

  if (handover.manager != nullptr) {
    ASSERT_TRUE(start_user_manager(*handover.manager));
  } else {
    // No user bus at all, whatever the developer's machine has.
    set_variable("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (device_.folder() / "none").string());
  }
  // The process that starts the service has a test's switches and a display of its own.
  set_variable("CORV_HEADLESS", "1");
  set_variable("SDL_AUDIODRIVER", "dummy");
  set_variable("SDL_DISKAUDIOFILE", (device_.folder() / "audio.raw").string());
  set_variable("DISPLAY", ":99");
  fs::path dump = device_.folder() / "recorder.environment";
  std::ofstream(device_.folder() / "recorder.conf", std::ios::app)
      << "environment = " << dump.string() << "\n";

  ASSERT_NE(set_at(u"/ID:1", local_in(300)), nullptr);
  ASSERT_TRUE(daemon_pid());
  ASSERT_TRUE(wait_until([&] { return fs::exists(dump); })) << "the recorder was not started";

  std::map<std::string, std::string> received;
  std::ifstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    size_t equals = line.find('=');
    if (equals != std::string::npos) received[line.substr(0, equals)] = line.substr(equals + 1);
  }
  for (const char* name : {"CORV_HEADLESS", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "CORV_NOTIFYD",
                           "DBUS_SESSION_BUS_ADDRESS"}) {
    EXPECT_EQ(received.count(name), 0u) << name << " reached the program: " << received[name];
  }
  for (const auto& [name, value] : handover.expected) {
    EXPECT_EQ(received[name], value) << name;
  }
  EXPECT_EQ(received["CORV_DEVICE"], device_.folder().string());
  EXPECT_EQ(received["HOME"], std::getenv("HOME") != nullptr ? std::getenv("HOME") : "");
}

INSTANTIATE_TEST_SUITE_P(
    , SessionHandoverTest,
    ::testing::Values(
        Handover{"FromTheUserManager",
                 &kDesktopManager,
                 ":72",
                 {{"DISPLAY", ":71"},
                  {"WAYLAND_DISPLAY", "wayland-71"},
                  {"XAUTHORITY", "/run/user/71/xauth"},
                  {"PULSE_SERVER", "unix:/run/user/71/pulse/native"},
                  {"XDG_RUNTIME_DIR", "/run/user/71"}}},
        Handover{
            "RecordedWhenTheUserManagerHasNoDisplay", &kEarlyManager, ":72", {{"DISPLAY", ":72"}}},
        Handover{"RecordedWithoutAUserManager", nullptr, ":72", {{"DISPLAY", ":72"}}}),
    [](const ::testing::TestParamInfo<Handover>& info) { return info.param.name; });

}  // namespace
}  // namespace corv::testing
