// corv time get | time set YYYY-MM-DDTHH:MM:SS | tz set ZONE: the device clock, as the
// platform's SetLocalTime and zone change; the notification service is woken (or started)
// so that it raises the time-change and zone-change events.
#include <cstdio>
#include <string>

#include "base/clock.h"
#include "base/device.h"
#include "corv/datetime.h"
#include "notify/notify_service.h"
#include "tools/device_command/verbs.h"

namespace corv::device_command {
namespace {

// Two verbs read or change the device clock and zone and turn the outcome into an exit code. Both
// setters check their argument, apply the change and only then call tell_service, so a rejected or
// failed change never wakes the service.
constexpr char kTimeUsage[] = "time get | time set YYYY-MM-DDTHH:MM:SS";
constexpr char kZoneUsage[] = "tz set ZONE";

// Only warns on failure: the clock or zone has already changed by now, so the callers still return
// 0.
void tell_service() {
  if (!notify::wake_service()) {
    std::fprintf(stderr,
                 "corv: warning: the notification service could not be started, so no "
                 "time-change event was raised (see corv log)\n");
  }
}

int time_verb(const Arguments& arguments) {
  if (arguments.size() == 1 && arguments[0] == "get") {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // 19 characters is the length of YYYY-MM-DDTHH:MM:SS, the form that set takes; anything after
    // the seconds is cut off.
    std::printf("%s %s\n", format_local_time(now).substr(0, 19).c_str(),
                device_time_zone_id().c_str());
    return 0;
  }
  if (arguments.size() == 2 && arguments[0] == "set") {
    SYSTEMTIME time{};
    if (!parse_local_time(arguments[1], time)) {
      std::fprintf(stderr, "corv time set: '%s' is no time; give YYYY-MM-DDTHH:MM:SS\n",
                   arguments[1].c_str());
      return 2;
    }
    if (!SetLocalTime(&time)) {
      // Read the error before any other call can overwrite it; a write fault gets the device.conf
      // message, other errors count as a refusal.
      if (GetLastError() == ERROR_WRITE_FAULT) return print_not_written("time set");
      std::fprintf(stderr, "corv time set: the device refused %s\n", arguments[1].c_str());
      return 1;
    }
    tell_service();
    return 0;
  }
  return print_usage_error(kTimeUsage);
}

int zone_verb(const Arguments& arguments) {
  if (arguments.size() != 2 || arguments[0] != "set") return print_usage_error(kZoneUsage);
  // An empty ZONE is accepted even if the lookup does not know it, and goes to
  // set_device_time_zone as it is.
  if (is_known_time_zone(arguments[1]) || arguments[1].empty()) {
    if (!set_device_time_zone(arguments[1])) return print_not_written("tz set");
  } else {
    std::fprintf(stderr,
                 "corv tz set: unknown time zone '%s' (give a zone name such as "
                 "Europe/Moscow or Etc/GMT-3)\n",
                 arguments[1].c_str());
    return 1;
  }
  tell_service();
  return 0;
}

}  // namespace

// The macro names each static object from __LINE__, so two registrations on one line would clash.
CORV_VERB("time", kTimeUsage, time_verb);
CORV_VERB("tz", kZoneUsage, zone_verb);

}  // namespace corv::device_command
