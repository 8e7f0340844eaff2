// The device's idle timer, for the display that will keep the host's screen saver away
// while programs keep resetting it.
#pragma once

#include <chrono>
#include <optional>

namespace corv {

// When this process last called SystemIdleTimerReset (steady clock), if ever.
std::optional<std::chrono::steady_clock::time_point> last_idle_timer_reset();

}  // namespace corv
