// The device's power-on report for FSOUND_HasPowerOnOccurred.
#pragma once

namespace corv::sound {

// True once for each power-on since the previous question: the device's power_cycles
// count in device.conf grew (corv power cycle), or the host slept and resumed. The first
// question of a process only takes the starting point.
bool power_on_occurred();

}  // namespace corv::sound
