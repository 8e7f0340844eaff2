/*
 * Starts the manager as a process of its own, polls the notification store until both event
 * registrations appear, then closes the process again. The store decides the result, not the exit
 * code: a manager that ends early still counts as a success when its registrations are there. Each
 * wait has a limit, and a manager that ignores the close message gets SIGTERM.
 */
#include "tools/device_command/install_manager_run.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/unicode.h"
#include "corv/files.h"
#include "corv/notify.h"
#include "corv/process.h"
#include "corv/window.h"
#include "notify/notification_store.h"

namespace corv::device_command {
namespace {

// How long the manager may take to arm and register, and to end once closed.
constexpr auto kRegistrationWait = std::chrono::seconds(20);
// Spent at most twice, after the close message and again after SIGTERM. Together with the 20
// seconds for registration, a stuck manager can hold the installer for about 40 seconds.
constexpr DWORD kExitWaitMilliseconds = 10000;
constexpr auto kPoll = std::chrono::milliseconds(20);

// Each row of the store holds one event, so the two flags gather over all rows of this
// application, and one event alone is not enough. Paths are compared with case folded, so a row
// that spells the manager's path in another case still counts.
bool registered_for_changes(const std::u16string& manager_path) {
  std::string folded = fold_case_utf8(to_utf8(manager_path));
  bool time_change = false;
  bool zone_change = false;
  for (const notify::EventRegistration& registration : notify::NotificationStore().events()) {
    if (fold_case_utf8(to_utf8(registration.application)) != folded) continue;
    time_change = time_change || registration.event == NOTIFICATION_EVENT_TIME_CHANGE;
    zone_change = zone_change || registration.event == NOTIFICATION_EVENT_TZ_CHANGE;
  }
  return time_change && zone_change;
}

HWND resident_manager() { return FindWindowW(u"Corvmgr", u"Corvmgr"); }

}  // namespace

bool run_manager_once(const std::u16string& manager_path) {
  if (resident_manager() != nullptr) {
    std::printf("  manager  resident already\n");
    return true;
  }
  // Registrations left by an earlier manager would look like this run's.
  CeRunAppAtEvent(manager_path.c_str(), 0);

  PROCESS_INFORMATION information{};
  if (!CreateProcessW(manager_path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      nullptr, &information)) {
    std::fprintf(stderr, "corv install: cannot start %s (error %u)\n",
                 to_utf8(manager_path).c_str(), static_cast<unsigned>(GetLastError()));
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + kRegistrationWait;
  bool registered = false;
  bool ended = false;
  while (std::chrono::steady_clock::now() < deadline) {
    registered = registered_for_changes(manager_path);
    ended = WaitForSingleObject(information.hProcess, 0) == WAIT_OBJECT_0;
    // Either condition ends the polling, so a manager that fails at once does not cost the full 20
    // seconds.
    if (registered || ended) break;
    std::this_thread::sleep_for(kPoll);
  }
  // The registrations come just before the manager's message loop, so a close posted now
  // ends it there.
  if (!ended) {
    // Without a window there is nothing to post to; the wait below then runs its full time unless
    // the process ends by itself, and SIGTERM follows.
    if (HWND window = resident_manager(); window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(information.hProcess, kExitWaitMilliseconds) != WAIT_OBJECT_0) {
      ::kill(static_cast<pid_t>(information.dwProcessId), SIGTERM);
      WaitForSingleObject(information.hProcess, kExitWaitMilliseconds);
    }
  }
  CloseHandle(information.hProcess);
  if (information.hThread != nullptr) CloseHandle(information.hThread);
  // The loop reads the store before it checks the process, so a manager that registers and exits
  // between the two leaves registered false. This second read catches that case.
  registered = registered || registered_for_changes(manager_path);
  if (!registered) {
    std::fprintf(stderr,
                 "corv install: the manager did not register for time and zone changes (see "
                 "corv log)\n");
    return false;
  }
  std::printf("  manager  armed the alarms, registered for time and zone changes\n");
  return true;
}

}  // namespace corv::device_command
