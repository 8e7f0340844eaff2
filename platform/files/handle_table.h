// The process-wide table behind the device's HANDLE values. A handle is a number the
// table handed out, never a pointer, so a stale or made-up handle is refused with
// ERROR_INVALID_HANDLE instead of being followed. Numbers are never reused. Any thread
// may call these.
#pragma once

#include <memory>

#include "corv/types.h"

namespace corv {

// What a handle stands for: an open file, a find, a started process.
class HandleObject {
 public:
  virtual ~HandleObject() = default;
};

HANDLE register_handle(std::shared_ptr<HandleObject> object);
// The object behind a handle, or null for a handle the table does not hold.
std::shared_ptr<HandleObject> find_handle(HANDLE handle);
template <typename Object>
std::shared_ptr<Object> find_handle_as(HANDLE handle) {
  return std::dynamic_pointer_cast<Object>(find_handle(handle));
}
// Removes a handle; false when the table does not hold it.
bool release_handle(HANDLE handle);

}  // namespace corv
