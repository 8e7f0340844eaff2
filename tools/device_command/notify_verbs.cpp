// corv notify list: the notification service's pending notifications, its event
// registrations, whether it runs, and whether alarms can wake the machine from suspend.
#include <cstdio>
#include <string>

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
    case NOTIFICATION_EVENT_TIME_CHANGE: return "time change";
    case NOTIFICATION_EVENT_TZ_CHANGE: return "time zone change";
    default: return "other";
  }
}

int list() {
  notify::NotificationStore store;
  if (!store.is_open()) {
    std::fprintf(stderr, "corv notify list: cannot open the device's registry.db\n");
    return 1;
  }
  std::printf("Pending notifications (handle, application, arguments, start):\n");
  auto pending = store.pending();
  if (pending.empty()) std::printf("  none\n");
  for (const notify::PendingNotification& row : pending) {
    std::printf("  %lld\t%s\t%s\t%s\n", static_cast<long long>(row.handle),
                row.has_application ? to_utf8(row.application).c_str() : "(none)",
                to_utf8(row.arguments).c_str(), row.start_local.c_str());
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
  if (arguments.size() != 1 || arguments[0] != "list") return print_usage_error(kUsage);
  return list();
}

}  // namespace

CORV_VERB("notify", kUsage, notify_verb);

}  // namespace corv::device_command
