// corv time get | time set YYYY-MM-DDTHH:MM:SS | tz set ZONE: the device clock, as the
// platform's SetLocalTime and zone change; the notification service is woken (or started)
// so that it raises the time-change and zone-change events.
// corv stop: ends every program of the device and its notification service.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/device.h"
#include "corv/datetime.h"
#include "notify/notify_service.h"
#include "tools/device_command/verbs.h"

namespace corv::device_command {
namespace {

namespace fs = std::filesystem;

constexpr char kTimeUsage[] = "time get | time set YYYY-MM-DDTHH:MM:SS";
constexpr char kZoneUsage[] = "tz set ZONE";
constexpr char kStopUsage[] = "stop";

// How long `corv stop` lets processes end on SIGTERM before SIGKILL, and how often it looks.
constexpr auto kStopGrace = std::chrono::seconds(3);
constexpr auto kStopPoll = std::chrono::milliseconds(50);

void tell_service() {
  if (!notify::wake_service()) {
    std::fprintf(stderr,
                 "corv: warning: the notification service could not be started, so no "
                 "time-change event was raised (see corv log)\n");
  }
}

int time_verb(const Arguments& arguments) {
  if (arguments.size() == 1 && arguments[0] == "get") {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::printf("%s %s\n", format_local_time(now).substr(0, 19).c_str(),
                device_time_zone_id().c_str());
    return 0;
  }
  if (arguments.size() == 2 && arguments[0] == "set") {
    SYSTEMTIME time{};
    if (!parse_local_time(arguments[1], time)) {
      std::fprintf(stderr, "corv time set: '%s' is no time; give YYYY-MM-DDTHH:MM:SS\n",
                   arguments[1].c_str());
      return 2;
    }
    if (!SetLocalTime(&time)) {
      std::fprintf(stderr, "corv time set: the device refused %s\n", arguments[1].c_str());
      return 1;
    }
    tell_service();
    return 0;
  }
  return print_usage_error(kTimeUsage);
}

int zone_verb(const Arguments& arguments) {
  if (arguments.size() != 2 || arguments[0] != "set") return print_usage_error(kZoneUsage);
  if (!set_device_time_zone(arguments[1])) {
    std::fprintf(stderr,
                 "corv tz set: unknown time zone '%s' (give a zone name such as "
                 "Europe/Moscow or Etc/GMT-3)\n",
                 arguments[1].c_str());
    return 1;
  }
  tell_service();
  return 0;
}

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
  fs::path record;  // empty for the daemon, whose pid file stays
};

// Reads "pid\nexecutable\n" (the daemon's pid file) or "executable\n" with the pid in the
// file name (run/programs/<pid>).
std::vector<Recorded> recorded_processes() {
  std::vector<Recorded> found;
  if (auto pid = notify::running_daemon_pid()) {
    std::ifstream in(notify::service_pid_path());
    std::string pid_line, executable;
    std::getline(in, pid_line);
    std::getline(in, executable);
    found.push_back({*pid, executable, {}});
  }
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(device_run_folder() / "programs", error)) {
    std::string name = entry.path().filename().string();
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream in(entry.path());
    std::string executable;
    std::getline(in, executable);
    found.push_back({static_cast<pid_t>(std::stol(name)), executable, entry.path()});
  }
  return found;
}

// Whether the pid still runs the recorded program: a pid the system has given to another
// process since is never signalled.
bool still_runs(const Recorded& process) {
  return !process.executable.empty() && executable_of(process.pid) == process.executable;
}

int stop_verb(const Arguments& arguments) {
  if (!arguments.empty()) return print_usage_error(kStopUsage);
  std::vector<Recorded> running;
  for (Recorded& process : recorded_processes()) {
    if (still_runs(process)) {
      running.push_back(process);
    } else if (!process.record.empty()) {
      std::error_code error;
      fs::remove(process.record, error);  // a program that ended without tidying up
    }
  }
  for (const Recorded& process : running) ::kill(process.pid, SIGTERM);

  auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  auto any_running = [&running] {
    for (const Recorded& process : running) {
      if (still_runs(process)) return true;
    }
    return false;
  };
  while (any_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kStopPoll);
  }
  int killed = 0;
  for (const Recorded& process : running) {
    if (still_runs(process)) {
      ::kill(process.pid, SIGKILL);
      ++killed;
    }
  }
  for (const Recorded& process : running) {
    std::error_code error;
    if (!process.record.empty()) fs::remove(process.record, error);
  }
  std::printf("corv stop: ended %zu process(es)%s\n", running.size(),
              killed > 0 ? " (some needed SIGKILL)" : "");
  return 0;
}

}  // namespace

CORV_VERB("time", kTimeUsage, time_verb);
CORV_VERB("tz", kZoneUsage, zone_verb);
CORV_VERB("stop", kStopUsage, stop_verb);

}  // namespace corv::device_command
