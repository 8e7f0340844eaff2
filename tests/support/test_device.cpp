#include "support/test_device.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "base/device.h"
#include "base/program_record.h"
#include "notify/notify_service.h"

namespace corv::testing {
namespace {

// Ends the device's notification service if the test left one running (the installer
// and the calls start it): SIGTERM, then SIGKILL when it has not let go of its pid file.
void end_service() {
  std::optional<pid_t> daemon = notify::running_daemon_pid();
  if (!daemon) return;
  for (int signal_number : {SIGTERM, SIGKILL}) {
    ::kill(*daemon, signal_number);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (notify::running_daemon_pid() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!notify::running_daemon_pid()) return;
  }
}

// Ends the programs of the device that the test left running (a test that failed half-way,
// a program its programs started as it ended), so none lives on in a removed device.
void end_programs() {
  std::vector<RecordedProcess> programs = running_programs();
  for (int signal_number : {SIGTERM, SIGKILL}) {
    for (const RecordedProcess& program : programs) {
      if (still_runs(program)) ::kill(program.pid, signal_number);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto any_running = [&programs] {
      for (const RecordedProcess& program : programs) {
        if (still_runs(program)) return true;
      }
      return false;
    };
    while (any_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!any_running()) return;
  }
}

}  // namespace

TestDevice::TestDevice() {
  if (const char* previous = std::getenv("CORV_DEVICE")) {
    previous_device_ = previous;
    had_previous_ = true;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "corv-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  folder_ = made != nullptr ? std::filesystem::path(made) : std::filesystem::path(pattern);
  ::setenv("CORV_DEVICE", folder_.c_str(), 1);
  ensure_device_folder();
  // Tests never open windows on the developer's display, whichever program of the device
  // opens one; the SDL test asks for one itself.
  set_property("headless", "1");
}

TestDevice::~TestDevice() {
  // Something of the device may write into the folder while it goes (and make remove_all
  // fail): end the service again and take what is left.
  std::error_code error;
  for (int round = 0; round < 3; ++round) {
    end_programs();
    end_service();
    std::filesystem::remove_all(folder_, error);
    if (!std::filesystem::exists(folder_, error)) break;
  }
  if (had_previous_) {
    ::setenv("CORV_DEVICE", previous_device_.c_str(), 1);
  } else {
    ::unsetenv("CORV_DEVICE");
  }
}

void TestDevice::set_property(const std::string& key, const std::string& value) {
  set_device_property(key, value);
}

std::filesystem::path testdata_folder() {
  std::filesystem::path folder =
      std::filesystem::path(CORV_SOURCE_DIR) / ".." / "shared" / "testdata";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return {};
  return std::filesystem::weakly_canonical(folder, error);
}

}  // namespace corv::testing
