// Helpers for tests that work with host files of a test device and run programs (the
// device command, the recorder) as a user would.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace corv::testing {

inline void write_host_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

inline std::string read_host_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether a library whose file name holds `part` is mapped into a running process.
inline bool maps_library(pid_t process, const std::string& part) {
  std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// Runs a host program with the test's environment and returns its exit code (-1 when
// it could not run); its standard output goes to output_file when one is given.
inline int run_host_program(const std::vector<std::string>& arguments,
                            const std::filesystem::path& output_file = {}) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// What a run of the device command left: its exit code (-1 when it did not run or was
// killed) and its standard output and error.
struct CommandRun {
  int exit_code = -1;
  std::string out;
  std::string error;
};

// Runs the built device command (corv-device) with the arguments on the current device
// (CORV_DEVICE is inherited), keeping its output in files of the folder. A test whose own
// process the command talks to (its screen, say) serves it in while_waiting.
inline CommandRun run_device_command(std::vector<std::string> arguments,
                                     const std::filesystem::path& folder,
                                     const std::function<void()>& while_waiting = {}) {
  arguments.insert(arguments.begin(), std::string(CORV_BUILD_DIR) + "/tools/corv-device");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::filesystem::path out = folder / "command.out";
  std::filesystem::path error = folder / "command.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  CommandRun run;
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  if (while_waiting) {
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      while_waiting();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  } else {
    ::waitpid(pid, &status, 0);
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = read_host_file(out);
  run.error = read_host_file(error);
  return run;
}

}  // namespace corv::testing
