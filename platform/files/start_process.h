// Starting a device program with an environment of the caller's choosing, for the
// notification service: it starts programs into the user's session, never into the
// environment of whichever process started the service.
#pragma once

#include <string>
#include <vector>

#include "corv/process.h"

namespace corv {

// CreateProcessW, but the program gets exactly these "NAME=VALUE" entries.
BOOL create_process_with_environment(LPCWSTR application, LPWSTR command_line,
                                     const std::vector<std::string>& environment,
                                     PROCESS_INFORMATION* information);

}  // namespace corv
