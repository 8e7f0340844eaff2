// corv power cycle: switches the device off and on, as its user would with the power
// button. The device counts power-ons in device.conf (power_cycles); the sound engine's
// power-on report (FSOUND_HasPowerOnOccurred) tells a ringing alarm to start its sound
// again.
#include <cstdio>
#include <string>

#include "base/device.h"
#include "base/device_log.h"
#include "tools/device_command/verbs.h"

namespace corv::device_command {
namespace {

constexpr char kUsage[] = "power cycle";

int power_verb(const Arguments& arguments) {
  if (arguments.size() != 1 || arguments[0] != "cycle") return print_usage_error(kUsage);
  ensure_device_folder();
  uint64_t cycles = device_config().power_cycles + 1;
  if (!set_device_property("power_cycles", std::to_string(cycles))) {
    return print_not_written("power cycle");
  }
  LogLine("power.cycle").add("count", static_cast<int64_t>(cycles)).write();
  std::printf("Device switched off and on (power-on %llu)\n",
              static_cast<unsigned long long>(cycles));
  return 0;
}

}  // namespace

CORV_VERB("power", kUsage, power_verb);

}  // namespace corv::device_command
