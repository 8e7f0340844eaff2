// corv-notifyd: the device's notification service, one per device ($CORV_DEVICE or the
// default device). Run it in the foreground (the systemd user unit does), or with
// --background as the client calls start it: it then forks, and the first process ends
// once the daemon is ready or another one was found running, so the starter can reap it
// at once.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/device.h"
#include "base/device_log.h"
#include "base/device_trust.h"
#include "notify/notify_service.h"
#include "notifyd/notify_daemon.h"

namespace {

// How long the first process of --background waits for the daemon to be ready.
constexpr int kReadyWaitMilliseconds = 10000;
// What the daemon tells that first process through the pipe.
constexpr char kReady = 'r';
constexpr char kAlreadyRunning = 'a';

void tell(int pipe, char what) {
  if (pipe < 0) return;
  ssize_t written = ::write(pipe, &what, 1);
  (void)written;
  ::close(pipe);
}

// The first process of --background: waits for the daemon's word and ends with 0 when it
// is running (this one or another), 1 when it failed.
[[noreturn]] void wait_for_daemon(int pipe) {
  pollfd ready{pipe, POLLIN, 0};
  char what = 0;
  if (::poll(&ready, 1, kReadyWaitMilliseconds) > 0 && ::read(pipe, &what, 1) == 1) {
    ::_exit(what == kReady || what == kAlreadyRunning ? 0 : 1);
  }
  ::_exit(1);
}

// Takes run/notifyd.pid for this process: the exclusive lock makes it the device's one
// daemon, and the file says which process that is ("pid\nexecutable\n"). -1 when another
// daemon holds it.
int take_pid_file() {
  std::string path = corv::notify::service_pid_path().string();
  int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) return -1;
  if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    ::close(file);
    return -1;
  }
  char executable[PATH_MAX] = {};
  ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
  std::string text = std::to_string(::getpid()) + "\n" +
                     std::string(executable, length > 0 ? static_cast<size_t>(length) : 0) + "\n";
  if (::ftruncate(file, 0) != 0 || ::pwrite(file, text.data(), text.size(), 0) < 0) {
    corv::LogLine("notify.daemon.failed").add("step", "pid file").write();
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  bool background = argc > 1 && std::strcmp(argv[1], corv::notify::kBackgroundSwitch) == 0;
  corv::set_log_program_name("corv-notifyd");
  corv::refuse_untrusted_device_folder("corv-notifyd");

  int ready_pipe = -1;
  if (background) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return 1;
    pid_t child = ::fork();
    if (child < 0) return 1;
    if (child > 0) {
      ::close(ends[1]);
      wait_for_daemon(ends[0]);
    }
    ::close(ends[0]);
    ready_pipe = ends[1];
  }

  // A device removed before its service got going is not brought back: the service ends.
  corv::never_create_device_folder();
  std::error_code error;
  if (!std::filesystem::is_directory(corv::device_folder(), error)) {
    if (ready_pipe >= 0) ::close(ready_pipe);
    return 0;
  }
  corv::refuse_unwritable_run_folder("corv-notifyd");
  int pid_file = take_pid_file();
  if (pid_file < 0) {
    tell(ready_pipe, kAlreadyRunning);
    return 0;
  }

  int code = 1;
  {
    corv::notify::NotifyDaemon daemon;
    if (daemon.set_up()) {
      tell(ready_pipe, kReady);
      ready_pipe = -1;
      code = daemon.run();
    }
  }
  if (ready_pipe >= 0) ::close(ready_pipe);
  // The file stays, emptied: removing it would let two starters lock two different files.
  int emptied = ::ftruncate(pid_file, 0);
  (void)emptied;
  ::close(pid_file);
  return code;
}
