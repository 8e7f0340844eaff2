// Device power: the state programs ask for, and the idle timer they keep resetting.
#include "corv/power.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "base/device.h"
#include "base/device_log.h"
#include "base/unicode.h"
#include "power/idle_timer.h"

namespace corv {
namespace {

// The idle timer is reset every second while an alarm rings; the log hears of it once a
// minute.
constexpr auto IdleResetLogInterval = std::chrono::minutes(1);

struct IdleTimer {
  std::mutex mutex;
  std::optional<std::chrono::steady_clock::time_point> last_reset;
  std::optional<std::chrono::steady_clock::time_point> last_logged;
};

IdleTimer& idle_timer() {
  static IdleTimer* timer = new IdleTimer;
  return *timer;
}

// The name device.conf keeps for a state: the lowercase of the platform's state names.
std::string state_name_for(DWORD state) {
  if ((state & POWER_STATE_ON) != 0) return "on";
  if ((state & POWER_STATE_OFF) != 0) return "off";
  if ((state & POWER_STATE_SUSPEND) != 0) return "suspend";
  if ((state & POWER_STATE_IDLE) != 0) return "idle";
  if ((state & POWER_STATE_RESET) != 0) return "reset";
  return {};
}

}  // namespace

std::optional<std::chrono::steady_clock::time_point> last_idle_timer_reset() {
  IdleTimer& timer = idle_timer();
  std::lock_guard lock(timer.mutex);
  return timer.last_reset;
}

}  // namespace corv

DWORD SetSystemPowerState(LPCWSTR state_name, DWORD state, DWORD flags) {
  std::string name = state_name != nullptr ? corv::fold_case_utf8(corv::to_utf8(state_name))
                                           : corv::state_name_for(state);
  if (name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR_INVALID_PARAMETER;
  }
  // The manager asks for "on" at every event it handles: the disk is written only when the
  // state changes.
  if (corv::device_config().power_state != name &&
      !corv::set_device_property("power_state", name)) {
    SetLastError(ERROR_WRITE_FAULT);
    return ERROR_WRITE_FAULT;
  }
  char state_text[16];
  std::snprintf(state_text, sizeof state_text, "0x%08X", state);
  char flags_text[16];
  std::snprintf(flags_text, sizeof flags_text, "0x%08X", flags);
  corv::LogLine("power.set")
      .add("state", name)
      .add("state_flags", state_text)
      .add("flags", flags_text)
      .write();
  return ERROR_SUCCESS;
}

// The reset is kept in memory (not in device.conf: it comes every second while an alarm
// rings). Keeping the host's screen saver away belongs to the display, which arrives with
// the screen and reads last_idle_timer_reset(); until then there is no screen to keep on.
void SystemIdleTimerReset() {
  corv::IdleTimer& timer = corv::idle_timer();
  auto now = std::chrono::steady_clock::now();
  bool log = false;
  {
    std::lock_guard lock(timer.mutex);
    timer.last_reset = now;
    if (!timer.last_logged || now - *timer.last_logged >= corv::IdleResetLogInterval) {
      timer.last_logged = now;
      log = true;
    }
  }
  if (log) corv::LogLine("power.idle_reset").write();
}
