#include "base/program_record.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <string_view>

#include "base/device.h"

namespace corv {
namespace fs = std::filesystem;

std::string record_program(pid_t pid) {
  // The executable as /proc names it, the form it is compared with. A child that
  // posix_spawn has returned for already runs its own image.
  std::string executable = executable_of(pid);
  if (executable.empty()) return {};
  ensure_device_folder();
  std::error_code error;
  fs::path run = device_run_folder();
  if (!fs::is_directory(run, error)) return {};
  fs::path folder = run / "programs";
  fs::create_directories(folder, error);
  fs::path record = folder / std::to_string(pid);
  std::ofstream(record, std::ios::trunc) << executable << '\n';
  return record.string();
}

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

bool still_runs(const RecordedProcess& process) {
  return !process.executable.empty() && executable_of(process.pid) == process.executable;
}

std::vector<RecordedProcess> running_programs() {
  std::vector<RecordedProcess> found;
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
    RecordedProcess program{static_cast<pid_t>(std::stol(name)), executable, entry.path()};
    if (still_runs(program)) {
      found.push_back(program);
    } else {
      fs::remove(program.record, error);
    }
  }
  return found;
}

}  // namespace corv
