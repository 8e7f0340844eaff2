#include "base/program_record.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "base/device.h"

namespace corv {

std::string record_program(pid_t pid) {
  // The executable as /proc names it, the form the stop verb compares with. A child that
  // posix_spawn has returned for already runs its own image.
  char executable[PATH_MAX] = {};
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t length = ::readlink(link.c_str(), executable, sizeof executable - 1);
  if (length <= 0) return {};
  ensure_device_folder();
  std::error_code error;
  std::filesystem::path run = device_run_folder();
  if (!std::filesystem::is_directory(run, error)) return {};
  std::filesystem::path folder = run / "programs";
  std::filesystem::create_directories(folder, error);
  std::filesystem::path record = folder / std::to_string(pid);
  std::ofstream(record, std::ios::trunc) << executable << '\n';
  return record.string();
}

}  // namespace corv
