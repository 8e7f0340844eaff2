#include "window/termination.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <vector>

#include "base/device_log.h"
#include "window/message_loop.h"
#include "window/window_system.h"

namespace corv {
namespace {

sigset_t termination_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  return signals;
}

int signal_descriptor = -1;
bool closing = false;

void on_termination() {
  signalfd_siginfo information{};
  while (::read(signal_descriptor, &information, sizeof information) ==
         static_cast<ssize_t>(sizeof information)) {
    if (closing) {
      // Asked twice: end now, as the signal would have.
      sigset_t signals = termination_signals();
      sigprocmask(SIG_UNBLOCK, &signals, nullptr);
      ::signal(static_cast<int>(information.ssi_signo), SIG_DFL);
      ::raise(static_cast<int>(information.ssi_signo));
      return;
    }
    closing = true;
    LogLine("process.terminate").add("signal", static_cast<int64_t>(information.ssi_signo)).write();
    std::vector<HWND> windows = window::window_table().top_level;
    if (windows.empty()) {
      PostQuitMessage(0);
      continue;
    }
    for (HWND window : windows) PostMessageW(window, WM_CLOSE, 0, 0);
  }
}

}  // namespace

void close_windows_on_termination() {
  sigset_t signals = termination_signals();
  // Blocked in this thread before any other exists, so every thread inherits the mask and
  // the signals wait for the message loop.
  if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) return;
  signal_descriptor = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signal_descriptor < 0) {
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
    return;
  }
  window::watch_descriptor(signal_descriptor, on_termination);
}

}  // namespace corv
