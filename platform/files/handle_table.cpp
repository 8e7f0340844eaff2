#include "files/handle_table.h"

#include <mutex>
#include <unordered_map>

#include "corv/files.h"

namespace corv {
namespace {

// Handles count up from here in steps of 4, like the platform's, so they are never
// null, never INVALID_HANDLE_VALUE and never small numbers that look like flags.
constexpr uintptr_t kFirstHandle = 0x1000;
constexpr uintptr_t kHandleStep = 4;

struct HandleTable {
  std::mutex mutex;
  uintptr_t next = kFirstHandle;
  std::unordered_map<uintptr_t, std::shared_ptr<HandleObject>> objects;
};

HandleTable& table() {
  static HandleTable* instance = new HandleTable;  // outlives every static destructor
  return *instance;
}

}  // namespace

HANDLE register_handle(std::shared_ptr<HandleObject> object) {
  HandleTable& handles = table();
  std::lock_guard lock(handles.mutex);
  uintptr_t number = handles.next;
  handles.next += kHandleStep;
  handles.objects.emplace(number, std::move(object));
  return reinterpret_cast<HANDLE>(number);
}

std::shared_ptr<HandleObject> find_handle(HANDLE handle) {
  HandleTable& handles = table();
  std::lock_guard lock(handles.mutex);
  auto found = handles.objects.find(reinterpret_cast<uintptr_t>(handle));
  return found == handles.objects.end() ? nullptr : found->second;
}

bool release_handle(HANDLE handle) {
  std::shared_ptr<HandleObject> released;
  {
    HandleTable& handles = table();
    std::lock_guard lock(handles.mutex);
    auto found = handles.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == handles.objects.end()) return false;
    released = std::move(found->second);
    handles.objects.erase(found);
  }
  // The object closes its file or descriptor here, outside the lock.
  return true;
}

}  // namespace corv

BOOL CloseHandle(HANDLE handle) {
  if (!corv::release_handle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
