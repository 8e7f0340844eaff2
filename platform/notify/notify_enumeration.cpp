// CeGetUserNotificationHandles and CeGetUserNotification: the pending notifications as the
// client calls see them, read from the service's table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/clock.h"
#include "corv/notify.h"
#include "notify/notification_store.h"

namespace corv::notify {
namespace {

HNOTIFICATION as_handle(int64_t value) {
  return reinterpret_cast<HNOTIFICATION>(static_cast<uintptr_t>(value));
}

// Rounds an offset up to the next multiple of the strictest standard alignment. Where that is 16,
// 40 becomes 48 and 48 stays 48.
constexpr size_t aligned(size_t offset) {
  constexpr size_t alignment = alignof(std::max_align_t);
  return (offset + alignment - 1) / alignment * alignment;
}

// Where each part of a copied notification lies in the caller's buffer.
struct Layout {
  size_t trigger;
  size_t user;
  size_t application;
  size_t arguments;
  size_t total;
};

// The three structures come first, each on an aligned offset, then the two texts back to back.
// Each text takes one unit more than its length for the terminator, so an application of 5
// characters fills 12 bytes. The arguments need no rounding: they follow an aligned offset by a
// whole number of char16_t.
Layout layout_for(const PendingNotification& row) {
  Layout layout{};
  layout.trigger = aligned(sizeof(CE_NOTIFICATION_INFO_HEADER));
  layout.user = aligned(layout.trigger + sizeof(CE_NOTIFICATION_TRIGGER));
  layout.application = aligned(layout.user + sizeof(CE_USER_NOTIFICATION));
  layout.arguments = layout.application + (row.application.size() + 1) * sizeof(char16_t);
  layout.total = layout.arguments + (row.arguments.size() + 1) * sizeof(char16_t);
  return layout;
}

// Copies the terminator too, which c_str() guarantees even for an empty text. There is no bounds
// check here: the caller must have compared the buffer with layout.total first.
WCHAR* copy_text(BYTE* buffer, size_t offset, const std::u16string& text) {
  auto* target = reinterpret_cast<WCHAR*>(buffer + offset);
  std::memcpy(target, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return target;
}

// A stored time that does not read (a row written by hand) is handed out as all zeros.
SYSTEMTIME time_of(const std::string& stored) {
  SYSTEMTIME time{};
  if (!parse_local_time(stored, time)) time = SYSTEMTIME{};
  return time;
}

}  // namespace
}  // namespace corv::notify

BOOL CeGetUserNotificationHandles(HNOTIFICATION* handles, DWORD capacity, DWORD* needed) {
  using namespace corv::notify;
  NotificationStore store;
  if (!store.is_open()) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  std::vector<PendingNotification> rows = store.pending();
  // Written before the capacity check, so a caller can pass no array and a capacity of 0 to learn
  // the count. With nothing pending, that same call succeeds.
  if (needed != nullptr) *needed = static_cast<DWORD>(rows.size());
  if (rows.size() > capacity || (handles == nullptr && !rows.empty())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  for (size_t index = 0; index < rows.size(); ++index)
    handles[index] = as_handle(rows[index].handle);
  return TRUE;
}

BOOL CeGetUserNotification(HNOTIFICATION notification, UINT size, DWORD* needed, BYTE* buffer) {
  using namespace corv::notify;
  auto wanted = static_cast<int64_t>(reinterpret_cast<uintptr_t>(notification));
  NotificationStore store;
  if (!store.is_open()) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  for (const PendingNotification& row : store.pending()) {
    if (row.handle != wanted) continue;
    Layout layout = layout_for(row);
    // Set before the size check, so a first call without a buffer learns the bytes to allocate.
    // The next call reads the table again, and the row may be gone by then.
    if (needed != nullptr) *needed = static_cast<DWORD>(layout.total);
    if (buffer == nullptr || size < layout.total) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    auto* header = reinterpret_cast<CE_NOTIFICATION_INFO_HEADER*>(buffer);
    auto* trigger = reinterpret_cast<CE_NOTIFICATION_TRIGGER*>(buffer + layout.trigger);
    auto* user = reinterpret_cast<CE_USER_NOTIFICATION*>(buffer + layout.user);
    *trigger = CE_NOTIFICATION_TRIGGER{};
    trigger->dwSize = CE_NOTIFICATION_TRIGGER_SIZE;
    trigger->dwType = CNT_TIME;
    // The text pointers, like those in the header, point into the caller's own buffer. They hold
    // only while that buffer stays where it is; a byte copy elsewhere would still refer to the old
    // one.
    trigger->lpszApplication = copy_text(buffer, layout.application, row.application);
    trigger->lpszArguments = copy_text(buffer, layout.arguments, row.arguments);
    trigger->stStartTime = time_of(row.start_local);
    trigger->stEndTime = time_of(row.end_local);
    *user = CE_USER_NOTIFICATION{};
    *header = CE_NOTIFICATION_INFO_HEADER{notification, 0, trigger, user};
    return TRUE;
  }
  // Reached when no pending row has this handle, for instance because the daemon has already taken
  // it for delivery. Neither needed nor buffer has been written.
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}
