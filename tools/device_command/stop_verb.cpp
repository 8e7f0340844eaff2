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

// The host executable a process runs, "" when it has ended (or is a zombie).
std::string executable_of(pid_t pid) {
  std::error_code error;
  std::string path = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
  if (error) return {};
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() &&
      path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    path.resize(path.size() - kDeleted.size());
  }
  return path;
}

// A process recorded by the device: its pid, the executable it recorded, and the record
// to remove once it has ended.
struct Recorded {
  pid_t pid = 0;
  std::string executable;
  fs::path record;  // empty for the daemon, whose pid file it keeps itself
};

// Whether the pid still runs the recorded program: a pid the system has given to another
// process since is never signalled.
bool still_runs(const Recorded& process) {
  return !process.executable.empty() && executable_of(process.pid) == process.executable;
}

// The programs recorded in run/programs/<pid>, each file holding its executable. Records
// of programs that ended without tidying up are removed.
std::vector<Recorded> running_programs() {
  std::vector<Recorded> found;
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(device_run_folder() / "programs", error)) {
    std::string name = entry.path().filename().string();
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream in(entry.path());
    std::string executable;
    std::getline(in, executable);
    Recorded program{static_cast<pid_t>(std::stol(name)), executable, entry.path()};
    if (still_runs(program)) {
      found.push_back(program);
    } else {
      fs::remove(program.record, error);
    }
  }
  return found;
}

// The daemon while it holds run/notifyd.pid ("pid\nexecutable\n").
std::vector<Recorded> running_service() {
  std::optional<pid_t> pid = notify::running_daemon_pid();
  if (!pid) return {};
  std::ifstream in(notify::service_pid_path());
  std::string pid_line, executable;
  std::getline(in, pid_line);
  std::getline(in, executable);
  Recorded daemon{*pid, executable, {}};
  if (!still_runs(daemon)) return {};
  return {daemon};
}

// Sends SIGTERM, waits for every one to end, SIGKILLs what is left; counts the SIGKILLs.
int end_processes(const std::vector<Recorded>& processes) {
  for (const Recorded& process : processes) ::kill(process.pid, SIGTERM);
  auto any_running = [&processes] {
    for (const Recorded& process : processes) {
      if (still_runs(process)) return true;
    }
    return false;
  };
  auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  while (any_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kStopPoll);
  }
  int killed = 0;
  for (const Recorded& process : processes) {
    if (!still_runs(process)) continue;
    ::kill(process.pid, SIGKILL);
    ++killed;
  }
  deadline = std::chrono::steady_clock::now() + kStopGrace;
  while (any_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kStopPoll);
  }
  for (const Recorded& process : processes) {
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
    std::vector<Recorded> programs = running_programs();
    killed += end_processes(programs);
    // The programs have saved and re-armed; now nothing needs the service.
    std::vector<Recorded> service = running_service();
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
