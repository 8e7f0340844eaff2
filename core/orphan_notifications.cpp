#include "core/orphan_notifications.h"

#include <new>

#include "core/alarm_store.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "corv/notify.h"
#include "corv/text.h"

namespace {

// A manager's notification as the enumeration found it.
struct Found {
  HNOTIFICATION handle;
  int event_id;
};

constexpr int EnumerationAttempts = 3;
// Room for one of the manager's notifications: the header and records, a path and a
// short command line. Longer ones are not the manager's.
constexpr UINT NotificationBufferSize = 4096;

HNOTIFICATION AsNotification(DWORD handle) {
  return reinterpret_cast<HNOTIFICATION>(static_cast<uintptr_t>(handle));
}

bool IsEventId(int id) { return IsAlarmIndex(id) || id == CountdownEventId || id == ChimeEventId; }

// The event of a pending notification when it is one of the manager's, else NoEventId.
int ManagerEventOf(HNOTIFICATION handle) {
  alignas(CE_NOTIFICATION_INFO_HEADER) BYTE buffer[NotificationBufferSize];
  DWORD needed = 0;
  if (!CeGetUserNotification(handle, NotificationBufferSize, &needed, buffer)) return NoEventId;
  const auto* header = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(buffer);
  const CE_NOTIFICATION_TRIGGER* trigger = header->pcent;
  if (trigger == nullptr || trigger->lpszApplication == nullptr ||
      trigger->lpszArguments == nullptr) {
    return NoEventId;
  }
  if (lstrcmpiW(trigger->lpszApplication, ManagerPath) != 0) return NoEventId;
  int id = ParseAlarmEventArg(trigger->lpszArguments);
  if (!IsEventId(id)) return NoEventId;
  // Only the exact form the programs register, so "/ID:02" or "/ID:2x" is left alone.
  WCHAR expected[EventArgumentsCapacity];
  FormatEventArguments(id, expected);
  return lstrcmpW(trigger->lpszArguments, expected) == 0 ? id : NoEventId;
}

// The pending handles; null (count 0) when they cannot be read. The caller deletes them.
HNOTIFICATION* PendingHandles(DWORD* count) {
  *count = 0;
  for (int attempt = 1; attempt <= EnumerationAttempts; ++attempt) {
    DWORD needed = 0;
    if (CeGetUserNotificationHandles(nullptr, 0, &needed)) return nullptr;  // none pending
    if (needed == 0) return nullptr;
    auto* handles = new (std::nothrow) HNOTIFICATION[needed];
    if (handles == nullptr) return nullptr;
    DWORD filled = 0;
    if (CeGetUserNotificationHandles(handles, needed, &filled)) {
      *count = filled;
      return handles;
    }
    // More were registered in between: ask again.
    delete[] handles;
  }
  return nullptr;
}

// Whether the registry says the event is wanted: an alarm that is on, where this process's
// own copy counts too, since it may be about to store what it has just armed.
bool EventWanted(int id, DWORD* named) {
  *named = 0;
  if (!IsAlarmIndex(id)) {
    DWORD chime = 0;
    DWORD countdown = 0;
    ReadStoredEventHandles(&chime, &countdown);
    *named = id == ChimeEventId ? chime : countdown;
    // The chime and the countdown are switched on by the main program after it has
    // registered them, so their switches cannot tell an orphan from a new one.
    return true;
  }
  BOOL stored_on = FALSE;
  ReadStoredAlarmState(id, &stored_on, named);
  bool own_on = AlarmTable != nullptr && AlarmTable[id].AlarmOn;
  return stored_on || own_on;
}

void RemoveOrphansOf(int id, const Found* found, int found_count) {
  // The registry is read after the enumeration: a notification registered before the
  // enumeration was stored as wanted before it was registered.
  DWORD named = 0;
  bool wanted = EventWanted(id, &named);
  HNOTIFICATION named_handle = AsNotification(named);
  if (wanted && (named == 0 || ManagerEventOf(named_handle) != id)) return;
  for (int index = 0; index < found_count; ++index) {
    if (found[index].event_id != id) continue;
    if (wanted && found[index].handle == named_handle) continue;
    CeClearUserNotification(found[index].handle);
  }
}

}  // namespace

void RemoveOrphanedNotifications() {
  if (!BuildManagerPath()) return;
  DWORD count = 0;
  HNOTIFICATION* handles = PendingHandles(&count);
  if (handles == nullptr) return;
  auto* found = new (std::nothrow) Found[count];
  if (found == nullptr) {
    delete[] handles;
    return;
  }
  int found_count = 0;
  for (DWORD index = 0; index < count; ++index) {
    int id = ManagerEventOf(handles[index]);
    if (id != NoEventId) found[found_count++] = Found{handles[index], id};
  }
  delete[] handles;

  // Each event once, in the order first found.
  for (int index = 0; index < found_count; ++index) {
    bool seen = false;
    for (int earlier = 0; earlier < index && !seen; ++earlier) {
      seen = found[earlier].event_id == found[index].event_id;
    }
    if (!seen) RemoveOrphansOf(found[index].event_id, found, found_count);
  }
  delete[] found;
}
