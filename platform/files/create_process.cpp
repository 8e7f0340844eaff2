// CreateProcessW, WaitForSingleObject, GetExitCodeProcess: device programs run as host
// processes. The device path is mapped to the host file and started with posix_spawn
// (no shell); the command line is passed as the one argument after the program name,
// which the start-up code (platform/entry/main.cpp) hands to WinMain as given.
//
// Reaping: every started child gets a detached thread that blocks in waitpid on that
// child alone and records its exit code. A program that never waits for or closes its
// handles (the programs never do) leaves no zombie behind, no SIGCHLD handler is
// needed, and children started by other parts of the device are not touched. An idle
// reaper thread costs no wake-ups.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/device_log.h"
#include "base/program_record.h"
#include "base/unicode.h"
#include "corv/process.h"
#include "files/device_path.h"
#include "files/file_info.h"
#include "files/handle_table.h"
#include "files/named_mutex.h"
#include "files/start_process.h"

extern char** environ;

namespace corv {
namespace {

// Exit code reported for a child ended by a signal: 128 + the signal, as shells do.
constexpr DWORD kSignalExitBase = 128;

// One started child, shared by its process and thread handles and its reaper thread.
struct ProcessState {
  pid_t pid = 0;
  std::mutex mutex;
  std::condition_variable ended_signal;
  bool ended = false;  // set by the reaper once waitpid returned
  DWORD exit_code = STILL_ACTIVE;
};

// A process handle, or (thread) the handle of its main thread: both wait for the end
// of the child; only the process handle answers GetExitCodeProcess.
class ProcessObject : public HandleObject {
 public:
  ProcessObject(std::shared_ptr<ProcessState> state, bool thread)
      : state(std::move(state)), thread(thread) {}
  std::shared_ptr<ProcessState> state;
  bool thread;
};

void reap(const std::shared_ptr<ProcessState>& state) {
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(state->pid, &status, 0);
  } while (result < 0 && errno == EINTR);
  DWORD code = 0;  // unknown (someone else reaped it): report a plain end
  if (result == state->pid) {
    if (WIFEXITED(status)) code = static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) code = kSignalExitBase + static_cast<DWORD>(WTERMSIG(status));
  }
  std::lock_guard lock(state->mutex);
  state->exit_code = code;
  state->ended = true;
  state->ended_signal.notify_all();
}

bool has_extension(std::u16string_view path) {
  std::u16string_view name = split_device_path(path).second;
  return name.find(u'.') != std::u16string_view::npos;
}

// The device paths an application name may stand for, in the platform's search order:
// a bare name is looked for in \Windows, then in the root; a name without an extension
// is also tried with ".exe".
std::vector<std::u16string> candidate_paths(std::u16string_view application) {
  std::vector<std::u16string> folders;
  if (application.find(u'\\') != std::u16string_view::npos) {
    folders = {u""};
  } else {
    folders = {u"\\Windows\\", u"\\"};
  }
  std::vector<std::u16string> candidates;
  for (const std::u16string& folder : folders) {
    candidates.push_back(folder + std::u16string(application));
    if (!has_extension(application)) candidates.push_back(candidates.back() + u".exe");
  }
  return candidates;
}

DWORD spawn_error(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ENOEXEC:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

BOOL fail_start(std::u16string_view path, std::u16string_view command_line, DWORD error) {
  LogLine("process.start.failed")
      .add("path", path)
      .add("cmdline", command_line)
      .add("error", static_cast<int64_t>(error))
      .write();
  SetLastError(error);
  return FALSE;
}

// CreateProcessW with the environment the child gets.
BOOL start_device_program(LPCWSTR application, LPWSTR command_line, char* const* environment,
                          PROCESS_INFORMATION* information) {
  std::u16string_view arguments(command_line == nullptr ? u"" : command_line,
                                text_length(command_line));
  if (application == nullptr || *application == 0) {
    return fail_start(u"", arguments, ERROR_INVALID_PARAMETER);
  }
  std::u16string_view requested(application, text_length(application));

  // 1. Find the host file: it must be there and be an executable file.
  std::u16string device_path(requested);
  std::optional<std::filesystem::path> host;
  DWORD error = ERROR_SUCCESS;
  for (const std::u16string& candidate : candidate_paths(requested)) {
    DWORD candidate_error = ERROR_SUCCESS;
    auto candidate_host = host_path_for(candidate, &candidate_error);
    struct stat info {};
    if (candidate_host && ::stat(candidate_host->c_str(), &info) != 0) {
      candidate_error = missing_file_error(*candidate_host);
    } else if (candidate_host &&
               (!S_ISREG(info.st_mode) || ::access(candidate_host->c_str(), X_OK) != 0)) {
      // Something is there but cannot run: that is the error to tell, whatever the
      // other candidates say.
      device_path = candidate;
      error = ERROR_ACCESS_DENIED;
      continue;
    } else if (candidate_host) {
      device_path = candidate;
      host = candidate_host;
      break;
    }
    if (error == ERROR_SUCCESS) error = candidate_error;
  }
  if (!host) return fail_start(device_path, arguments, error);

  // 2. Spawn it: program name and, when there is one, the command line as one argument.
  // The child gets the environment given, default signal handling and none of this
  // process's descriptors beyond the standard three.
  std::string host_text = host->string();
  std::string command_text = to_utf8(arguments);
  std::vector<char*> argv{host_text.data()};
  if (command_line != nullptr && !arguments.empty()) argv.push_back(command_text.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  pid_t pid = 0;
  int spawned =
      ::posix_spawn(&pid, host_text.c_str(), &actions, &attributes, argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return fail_start(device_path, arguments, spawn_error(spawned));
  // Recorded before this process can end, so `corv stop` sees the child at once.
  record_program(pid);

  // 3. A reaper thread collects the child's end, whatever the caller does with the handles.
  auto state = std::make_shared<ProcessState>();
  state->pid = pid;
  try {
    std::thread([state] { reap(state); }).detach();
  } catch (const std::system_error&) {
    // No thread: the child is reaped when this process ends.
    LogLine("process.reaper.failed").add("child", static_cast<int64_t>(pid)).write();
  }

  LogLine("process.start")
      .add("path", device_path)
      .add("cmdline", arguments)
      .add("child", static_cast<int64_t>(pid))
      .write();
  if (information != nullptr) {
    information->hProcess = register_handle(std::make_shared<ProcessObject>(state, false));
    information->hThread = register_handle(std::make_shared<ProcessObject>(state, true));
    information->dwProcessId = static_cast<DWORD>(pid);
    information->dwThreadId = static_cast<DWORD>(pid);
  }
  return TRUE;
}

}  // namespace

BOOL create_process_with_environment(LPCWSTR application, LPWSTR command_line,
                                     const std::vector<std::string>& environment,
                                     PROCESS_INFORMATION* information) {
  std::vector<char*> entries;
  for (const std::string& entry : environment) entries.push_back(const_cast<char*>(entry.c_str()));
  entries.push_back(nullptr);
  return start_device_program(application, command_line, entries.data(), information);
}

}  // namespace corv

BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, void* /*process_security*/,
                    void* /*thread_security*/, BOOL /*inherit_handles*/, DWORD /*creation_flags*/,
                    void* /*environment*/, LPCWSTR /*current_folder*/, void* /*startup_info*/,
                    PROCESS_INFORMATION* information) {
  return corv::start_device_program(application, command_line, environ, information);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  using namespace corv;
  if (auto mutex = find_handle_as<MutexObject>(handle)) return wait_for_mutex(*mutex, milliseconds);
  auto process = find_handle_as<ProcessObject>(handle);
  if (process == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  ProcessState& state = *process->state;
  std::unique_lock lock(state.mutex);
  if (milliseconds == INFINITE) {
    state.ended_signal.wait(lock, [&state] { return state.ended; });
    return WAIT_OBJECT_0;
  }
  bool ended = state.ended_signal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                           [&state] { return state.ended; });
  return ended ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exit_code) {
  using namespace corv;
  auto process = find_handle_as<ProcessObject>(handle);
  if (process == nullptr || process->thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (exit_code == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(process->state->mutex);
  *exit_code = process->state->exit_code;
  return TRUE;
}
