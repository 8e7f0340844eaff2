// The limits of device.conf's values: the same as those of the verbs that set them, so a
// hand-edited file cannot give the device what no verb would (a screen of 100000 pixels, a
// clock a million years off). A value outside its limits is named (key and value, for the
// log's "device.conf.bad") and the property keeps its default.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/device.h"

namespace corv {

using RefusedValues = std::vector<std::pair<std::string, std::string>>;

void apply_config_limits(DeviceConfig& config, RefusedValues& refused);

// Whether ICU has data for the locale ("ru-RU", "en-US"), not only a well-formed tag.
bool is_known_locale(const std::string& tag);

}  // namespace corv
