// CeSetUserNotificationEx, CeClearUserNotification, CeRunAppAtEvent: the client side of
// the notification service. Each call checks its input, writes the service's tables in
// one transaction, logs what it did and wakes the daemon. A call that sets something to
// be delivered first makes sure a daemon runs (starting one when none does) and fails
// with ERROR_SERVICE_NOT_ACTIVE when none can: an alarm nobody would deliver is not set.
// Nothing is stored when a call fails.
#include <cstdint>

#include "base/clock.h"
#include "base/device_log.h"
#include "base/unicode.h"
#include "corv/notify.h"
#include "files/device_path.h"
#include "notify/client_store.h"
#include "notify/notify_service.h"

namespace corv::notify {
namespace {

int64_t handle_value(HNOTIFICATION handle) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(handle));
}

HNOTIFICATION as_handle(int64_t value) {
  return reinterpret_cast<HNOTIFICATION>(static_cast<uintptr_t>(value));
}

// Checks an application path as both calls take it. ERROR_SUCCESS when it is usable.
DWORD check_application(LPCWSTR application) {
  if (application == nullptr || *application == 0) return ERROR_INVALID_PARAMETER;
  size_t length = text_length(application);
  if (length >= static_cast<size_t>(NOTIFICATION_MAX_APPLICATION))
    return ERROR_FILENAME_EXCED_RANGE;
  // A path that can never name a device file is refused now rather than failing when due.
  DWORD error = ERROR_SUCCESS;
  if (!host_path_for(std::u16string_view(application, length), &error)) {
    return error != ERROR_SUCCESS ? error : ERROR_BAD_PATHNAME;
  }
  return ERROR_SUCCESS;
}

// The stored form of a local time, or empty when the record is no valid time.
std::string stored_time(const SYSTEMTIME& time) {
  int64_t unix_ms = 0;
  if (!system_time_to_unix_ms(time, unix_ms)) return {};
  return format_local_time(unix_ms_to_system_time(unix_ms));
}

// Fills the row from the trigger. ERROR_SUCCESS when the trigger is acceptable.
DWORD row_from_trigger(const CE_NOTIFICATION_TRIGGER* trigger, PendingNotification& row) {
  if (trigger == nullptr) return ERROR_INVALID_PARAMETER;
  if (trigger->dwSize != CE_NOTIFICATION_TRIGGER_SIZE) return ERROR_INVALID_PARAMETER;
  // Only one-shot timed notifications are served; programs register events with
  // CeRunAppAtEvent.
  if (trigger->dwType != CNT_TIME) return ERROR_INVALID_PARAMETER;
  if (DWORD error = check_application(trigger->lpszApplication); error != ERROR_SUCCESS) {
    return error;
  }
  size_t arguments_length = text_length(trigger->lpszArguments);
  if (arguments_length >= static_cast<size_t>(NOTIFICATION_MAX_ARGUMENTS)) {
    return ERROR_INVALID_PARAMETER;
  }
  row.start_local = stored_time(trigger->stStartTime);
  if (row.start_local.empty()) return ERROR_INVALID_PARAMETER;
  // The end only matters for notifications that show a dialog; a bad one is not kept.
  row.end_local = stored_time(trigger->stEndTime);
  row.has_application = true;
  row.application = trigger->lpszApplication;
  if (trigger->lpszArguments != nullptr) {
    row.arguments.assign(trigger->lpszArguments, arguments_length);
  }
  return ERROR_SUCCESS;
}

void log_row(const char* event, const PendingNotification& row) {
  LogLine(event)
      .add("handle", row.handle)
      .add("app", row.application)
      .add("args", row.arguments)
      .add("start", row.start_local)
      .write();
}

}  // namespace
}  // namespace corv::notify

HNOTIFICATION CeSetUserNotificationEx(HNOTIFICATION replace, CE_NOTIFICATION_TRIGGER* trigger,
                                      CE_USER_NOTIFICATION* /*notification*/) {
  using namespace corv::notify;
  PendingNotification row;
  if (DWORD error = row_from_trigger(trigger, row); error != ERROR_SUCCESS) {
    SetLastError(error);
    return nullptr;
  }
  if (!ensure_service()) {
    SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return nullptr;
  }
  StoreResult result;
  {
    ClientStore store;
    if (replace != nullptr) {
      row.handle = handle_value(replace);
      result = store->replace(row.handle, row);
    } else {
      result = store->add(row, &row.handle);
    }
  }
  if (result == StoreResult::not_found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (result != StoreResult::ok) {
    SetLastError(ERROR_GEN_FAILURE);
    return nullptr;
  }
  log_row("notify.set", row);
  wake_service();
  return as_handle(row.handle);
}

BOOL CeClearUserNotification(HNOTIFICATION notification) {
  using namespace corv::notify;
  if (notification == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  PendingNotification removed;
  StoreResult result = ClientStore()->remove(handle_value(notification), &removed);
  if (result != StoreResult::ok) {
    SetLastError(result == StoreResult::not_found ? ERROR_INVALID_HANDLE : ERROR_GEN_FAILURE);
    return FALSE;
  }
  log_row("notify.clear", removed);
  wake_service();
  return TRUE;
}

BOOL CeRunAppAtEvent(LPCWSTR application, LONG event) {
  using namespace corv::notify;
  if (DWORD error = check_application(application); error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  if (event < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Removing registrations (event 0) needs no daemon; an event nobody raises is not set.
  if (event != 0 && !ensure_service()) {
    SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return FALSE;
  }
  if (ClientStore()->register_event(application, event) != StoreResult::ok) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  corv::LogLine("notify.event").add("app", application).add("event", int64_t{event}).write();
  // The daemon must run for the event to be raised, even with nothing pending.
  wake_service();
  return TRUE;
}
