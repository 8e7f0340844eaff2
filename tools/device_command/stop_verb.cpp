// corv stop: ends every program of the device, waits for them to exit, and only then ends
// its notification service. A program that ends saves and re-arms its alarms, which
// needs the service; and a service that ends may have just started a program. So the
// verb goes round until neither a recorded program nor the service runs. Only the
// processes the device recorded are signalled (run/programs/<pid>, run/notifyd.pid),
// and only while their pid still runs the recorded executable.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/device.h"
#include "base/program_record.h"
#include "notify/notify_service.h"
#include "tools/device_command/verbs.h"

namespace corv::device_command {
namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] = "stop";

// How long a process may take to end on SIGTERM (programs save first) before SIGKILL.
constexpr auto kStopGrace = std::chrono::seconds(5);
constexpr auto kStopPoll = std::chrono::milliseconds(20);
// A program the service started just before it ended records itself within this time.
constexpr auto kSettle = std::chrono::milliseconds(200);
// Rounds of "programs, then the service" before giving up.
constexpr int kRounds = 5;

// The daemon while it holds run/notifyd.pid ("pid\nexecutable\n").
std::vector<RecordedProcess> running_service() {
  std::optional<pid_t> pid = notify::running_daemon_pid();
  if (!pid) return {};
  std::ifstream in(notify::service_pid_path());
  std::string pid_line, executable;
  std::getline(in, pid_line);
  std::getline(in, executable);
  RecordedProcess daemon{*pid, executable, {}};
  if (!still_runs(daemon)) return {};
  return {daemon};
}

// Sends SIGTERM, waits for every one to end, SIGKILLs what is left; counts the SIGKILLs.
int end_processes(const std::vector<RecordedProcess>& processes) {
  for (const RecordedProcess& process : processes) ::kill(process.pid, SIGTERM);
  auto any_running = [&processes] {
    for (const RecordedProcess& process : processes) {
      if (still_runs(process)) return true;
    }
    return false;
  };
  auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  while (any_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kStopPoll);
  }
  int killed = 0;
  for (const RecordedProcess& process : processes) {
    if (!still_runs(process)) continue;
    ::kill(process.pid, SIGKILL);
    ++killed;
  }
  deadline = std::chrono::steady_clock::now() + kStopGrace;
  while (any_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kStopPoll);
  }
  for (const RecordedProcess& process : processes) {
    std::error_code error;
    if (!process.record.empty()) fs::remove(process.record, error);
  }
  return killed;
}

int stop_verb(const Arguments& arguments) {
  if (!arguments.empty()) return print_usage_error(kUsage);
  size_t ended = 0;
  int killed = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<RecordedProcess> programs = running_programs();
    killed += end_processes(programs);
    // The programs have saved and re-armed; now nothing needs the service.
    std::vector<RecordedProcess> service = running_service();
    killed += end_processes(service);
    ended += programs.size() + service.size();
    if (programs.empty() && service.empty()) break;
    std::this_thread::sleep_for(kSettle);
  }
  if (!running_programs().empty() || !running_service().empty()) {
    std::fprintf(stderr, "corv stop: the device's processes keep coming back (see corv log)\n");
    return 1;
  }
  std::printf("corv stop: ended %zu process(es)%s\n", ended,
              killed > 0 ? " (some needed SIGKILL)" : "");
  return 0;
}

}  // namespace

CORV_VERB("stop", kUsage, stop_verb);

}  // namespace corv::device_command
