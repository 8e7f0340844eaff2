#include "sound/power_on.h"

#include <time.h>

#include <cstdint>
#include <mutex>

#include "base/device.h"

namespace corv::sound {
namespace {

// A host suspend shorter than this is not reported: the two clocks also drift apart by a
// little without one.
constexpr int64_t kShortestSleepNanoseconds = 1'000'000'000;

int64_t nanoseconds(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// CLOCK_BOOTTIME counts the time the host was suspended and CLOCK_MONOTONIC does not; their
// difference grows by each sleep.
int64_t host_sleep_total() { return nanoseconds(CLOCK_BOOTTIME) - nanoseconds(CLOCK_MONOTONIC); }

struct PowerState {
  std::mutex mutex;
  bool asked = false;
  uint64_t power_cycles = 0;  // the device's count at the previous question
  int64_t host_sleep = 0;     // host_sleep_total() at the previous report
};

}  // namespace

bool power_on_occurred() {
  static PowerState state;
  uint64_t cycles = device_config().power_cycles;
  int64_t sleep = host_sleep_total();
  std::lock_guard lock(state.mutex);
  bool occurred = state.asked && (cycles != state.power_cycles ||
                                  sleep - state.host_sleep >= kShortestSleepNanoseconds);
  if (!state.asked || occurred) state.host_sleep = sleep;
  state.power_cycles = cycles;
  state.asked = true;
  return occurred;
}

}  // namespace corv::sound
