// The calling thread's last error, as the platform keeps it: each thread sees only what
// its own calls left.
#include "corv/types.h"

namespace {
thread_local DWORD last_error = 0;
}  // namespace

DWORD GetLastError() { return last_error; }

void SetLastError(DWORD error) { last_error = error; }
