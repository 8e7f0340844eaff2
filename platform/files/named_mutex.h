// The object behind a mutex handle (named_mutex.cpp); WaitForSingleObject waits on it.
#pragma once

#include "corv/types.h"
#include "files/handle_table.h"

namespace corv {

class MutexObject : public HandleObject {
 public:
  ~MutexObject() override;
  int fd = -1;         // the name's lock file
  bool owned = false;  // this handle holds the lock
};

// Takes the mutex, waiting at most milliseconds (INFINITE: for as long as it takes).
DWORD wait_for_mutex(MutexObject& mutex, DWORD milliseconds);

}  // namespace corv
