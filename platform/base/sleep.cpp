#include "base/sleep.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "corv/datetime.h"

namespace corv {
namespace {

std::atomic<BeforeSleep> before_sleep{nullptr};

}  // namespace

void set_before_sleep(BeforeSleep hook) { before_sleep.store(hook); }

}  // namespace corv

void Sleep(DWORD milliseconds) {
  // INFINITE (0xFFFFFFFF) never returns, as on the platform.
  constexpr DWORD kInfinite = 0xFFFFFFFFu;
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // Sleep to an absolute deadline so that signals (EINTR) neither cut it short nor stretch
  // it, and so that what the hook does is part of the time slept.
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  if (corv::BeforeSleep hook = corv::before_sleep.load()) hook();
  if (milliseconds == kInfinite) {
    for (;;) ::pause();
  }
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}
