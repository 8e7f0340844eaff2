// corv notify list: the notification service's pending notifications, its event
// registrations, whether it runs, and whether alarms can wake the machine from suspend.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/clock.h"
#include "base/unicode.h"
#include "corv/notify.h"
#include "notify/notification_store.h"
#include "notify/notify_service.h"
#include "tools/device_command/verbs.h"

namespace corv::device_command {
namespace {

constexpr char kUsage[] = "notify list";

const char* event_name(int64_t event) {
  switch (event) {
    case NOTIFICATION_EVENT_TIME_CHANGE:
      return "time change";
    case NOTIFICATION_EVENT_TZ_CHANGE:
      return "time zone change";
    default:
      return "other";
  }
}

// The instant the service delivers a stored local start time, on the device clock with its
// offset from UTC ("2027-03-28T03:00:00.000+02:00"): it differs from the stored time where
// the zone skips that time.
std::string due_instant(const std::string& start_local) {
  SYSTEMTIME local{};
  int64_t due_utc_ms = 0;
  // Both steps must succeed: the text has to parse, and the local time has to convert to an
  // instant. Otherwise the row is still listed, with this message in place of a time.
  if (!parse_local_time(start_local, local) || !local_due_to_utc_ms(local, due_utc_ms)) {
    return "unreadable start time";
  }
  SYSTEMTIME wall = utc_ms_to_local(due_utc_ms);
  int64_t wall_ms = 0;
  system_time_to_unix_ms(wall, wall_ms);
  // The wall clock is counted as if it were UTC, so its distance from the real instant is the
  // zone's offset. A wall time of 03:00 for an instant at 01:00 UTC gives 7200000 ms, or 120
  // minutes, printed as +02:00.
  int64_t offset_minutes = (wall_ms - due_utc_ms) / 60000;
  char offset[16];
  // The sign is printed separately and the digits come from the absolute value, so -210 minutes
  // reads -03:30 and not a negative number in both fields.
  std::snprintf(offset, sizeof offset, "%c%02d:%02d", offset_minutes < 0 ? '-' : '+',
                static_cast<int>(std::abs(offset_minutes) / 60),
                static_cast<int>(std::abs(offset_minutes) % 60));
  return format_local_time(wall) + offset;
}

// Reads everything through one store object, except the daemon's process id, which comes from the
// service's own lookup. Empty tables and a stopped service are normal answers and return 0; only a
// store that does not open returns 1.
int list() {
  notify::NotificationStore store;
  if (!store.is_open()) {
    std::fprintf(stderr, "corv notify list: cannot open the device's registry.db\n");
    return 1;
  }
  std::printf("Pending notifications (handle, application, arguments, start, due in %s):\n",
              device_time_zone_id().c_str());
  auto pending = store.pending();
  if (pending.empty()) std::printf("  none\n");
  for (const notify::PendingNotification& row : pending) {
    // The converted strings are temporaries that live until the end of this statement, so their
    // c_str() pointers must not be kept beyond the call.
    std::printf("  %lld\t%s\t%s\t%s\tdue %s\n", static_cast<long long>(row.handle),
                row.has_application ? to_utf8(row.application).c_str() : "(none)",
                to_utf8(row.arguments).c_str(), row.start_local.c_str(),
                due_instant(row.start_local).c_str());
  }

  std::printf("Event registrations (event, application):\n");
  auto events = store.events();
  if (events.empty()) std::printf("  none\n");
  for (const notify::EventRegistration& registration : events) {
    std::printf("  %lld (%s)\t%s\n", static_cast<long long>(registration.event),
                event_name(registration.event), to_utf8(registration.application).c_str());
  }

  if (auto pid = notify::running_daemon_pid()) {
    std::printf("Service: running, pid %d\n", static_cast<int>(*pid));
  } else {
    std::printf("Service: not running (the next notification call starts it)\n");
  }
  // An absent state and an empty one are treated alike, as not known yet. The value "unavailable"
  // brings in the stored reason, and any other value counts as yes and is printed as it stands.
  std::string wake = store.state("wake").value_or("");
  if (wake.empty()) {
    std::printf("Wake from suspend: not known yet (the service has not run on this device)\n");
  } else if (wake == "unavailable") {
    std::printf("Wake from suspend: NO - alarms cannot wake the machine from suspend: %s\n",
                store.state("wake_reason").value_or("").c_str());
  } else {
    std::printf("Wake from suspend: yes (%s)\n", wake.c_str());
  }
  return 0;
}

int notify_verb(const Arguments& arguments) {
  // The verb's own name is not among the arguments, so "corv notify list" arrives here as the
  // single word "list". Extra words are refused rather than ignored.
  if (arguments.size() != 1 || arguments[0] != "list") return print_usage_error(kUsage);
  return list();
}

}  // namespace

// The lookup key is "notify" alone, while the usage text also shows the required word "list".
CORV_VERB("notify", kUsage, notify_verb);

}  // namespace corv::device_command
