/*
 * Finds the notification daemon, tells whether one runs, wakes it and starts it when necessary.
 * Two signs of life are used: the wake socket accepting a datagram, and the lock on the pid file.
 * When the sign asked for is missing, the binary is looked up and spawned, and the call blocks
 * until the spawned process has ended with its verdict. No state is kept in this process between
 * calls, so every call looks at the device afresh.
 */
#include "notify/notify_service.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "base/device.h"
#include "base/device_log.h"
#include "base/socket_address.h"

extern char** environ;

namespace corv::notify {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDaemonInBuildTree = "platform/notifyd/corv-notifyd";
constexpr const char* kDaemonName = "corv-notifyd";

bool is_executable(const fs::path& path) {
  // The error_code form makes a missing or unreadable path a plain false instead of an exception.
  std::error_code error;
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// Sends the wake datagram. True when a daemon is listening.
bool send_wake() {
  sockaddr_un address{};
  socklen_t length = socket_address_for(service_socket_path(), address);
  Descriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (socket.fd < 0) return false;
  const char wake = 'w';
  if (::sendto(socket.fd, &wake, 1, MSG_DONTWAIT | MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&address), length) == 1) {
    return true;
  }
  // A full queue means the daemon is there and has wakes left to read.
  return errno == EAGAIN || errno == ENOBUFS;
}

// Starts the daemon detached: its own session, standard streams on /dev/null, none of
// this process's descriptors. The process started here forks the daemon and ends once the
// daemon is ready, so it is reaped at once and the daemon is nobody's zombie.
bool start_daemon() {
  std::optional<fs::path> binary = find_daemon_binary();
  if (!binary) {
    LogLine("notify.start.failed").add("reason", "corv-notifyd not found").write();
    return false;
  }
  std::string program = binary->string();
  std::string background = kBackgroundSwitch;
  // posix_spawn takes pointers to mutable characters, so both strings are locals that must outlive
  // the call. The null pointer ends the list.
  std::vector<char*> argv{program.data(), background.data(), nullptr};

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  // A spawned program inherits the caller's blocked and ignored signals. Emptying the mask and
  // resetting every signal to its default keeps the host program's choices out of the daemon.
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Closes everything from 3 up, after the three standard streams have been opened. Without it the
  // daemon would hold the caller's inheritable files and sockets open for as long as it runs.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  pid_t pid = 0;
  // posix_spawn returns the error number itself, which is why the log line below uses the result
  // and not errno.
  int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    LogLine("notify.start.failed")
        .add("reason", std::strerror(spawned))
        .add("path", program)
        .write();
    return false;
  }
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(pid, &status, 0);
  } while (result < 0 && errno == EINTR);
  // If waitpid fails, as it does when the process ignores SIGCHLD and the system reaps the child
  // itself, the exit status is unknown and the start counts as successful. Otherwise only a normal
  // exit with 0 does.
  bool started = result != pid || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (!started)
    LogLine("notify.start.failed").add("reason", "daemon ended").add("path", program).write();
  return started;
}

}  // namespace

fs::path service_socket_path() { return device_run_folder() / "notifyd.sock"; }
fs::path service_pid_path() { return device_run_folder() / "notifyd.pid"; }
fs::path installed_daemon_path() { return device_folder() / "bin" / kDaemonName; }

std::optional<fs::path> find_daemon_binary() {
  // An empty variable counts as unset. A named path is returned unchecked, with no fallback to the
  // other places, so a wrong one shows up as a failed spawn.
  if (const char* named = std::getenv("CORV_NOTIFYD"); named != nullptr && *named != 0) {
    return fs::path(named);
  }
  if (fs::path installed = installed_daemon_path(); is_executable(installed)) return installed;
  if (std::string programs = device_config().host_programs; !programs.empty()) {
    fs::path candidate = fs::path(programs) / kDaemonInBuildTree;
    if (is_executable(candidate)) return candidate;
  }
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  if (fs::path beside = self.parent_path() / kDaemonName; is_executable(beside)) return beside;
  // Climbs from the executable's folder to the root: for /b/tools/app it tries /b/tools, /b and
  // then /, each with the build tree path appended. The root is its own parent, so without the
  // break below the loop would never end.
  for (fs::path folder = self.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (fs::path candidate = folder / kDaemonInBuildTree; is_executable(candidate)) {
      return candidate;
    }
    if (folder == folder.root_path()) break;
  }
  return std::nullopt;
}

bool wake_service() {
  ensure_device_folder();
  if (!device_config().notification_service) return true;
  if (send_wake()) return true;
  // A new daemon makes a pass over the tables before it waits for events, so no wake has to follow
  // the start. If two callers start one at once, the pid file lock lets one stay, and the other's
  // process still ends with 0.
  return start_daemon();
}

bool ensure_service() {
  ensure_device_folder();
  if (!device_config().notification_service) return true;
  // Looks at the lock instead of sending a datagram, so a daemon that already runs is not put
  // through another pass.
  if (running_daemon_pid()) return true;
  return start_daemon();
}

std::optional<pid_t> running_daemon_pid() {
  Descriptor file(::open(service_pid_path().c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return std::nullopt;
  // The daemon holds an exclusive lock; getting a shared one means nobody runs.
  if (::flock(file.fd, LOCK_SH | LOCK_NB) == 0) return std::nullopt;
  if (errno != EWOULDBLOCK) return std::nullopt;
  std::ifstream in(service_pid_path());
  long pid = 0;
  // The lock can be held while the file is empty, just after a daemon took it or just before it
  // lets go. No number can be read then, and the answer is nullopt.
  if (!(in >> pid) || pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

}  // namespace corv::notify
