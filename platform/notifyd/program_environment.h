// The environment of the programs the notification service starts. A program that rings
// needs the user's graphical session as it is when it starts, which is seldom what it was
// when the service started (at login before the desktop exported DISPLAY, at boot with
// linger, or by a test with its own switches). So the programs get:
//   - the user's identity and locale from the service's own environment (HOME, USER,
//     LOGNAME, SHELL, PATH, LANG, LANGUAGE, LC_*, TZ);
//   - CORV_DEVICE, the device the service serves;
//   - the session's variables (base/graphical_session.h): those of the systemd user
//     manager (its Environment property, over the user bus) when it names a display,
//     else the latest session that a program of the device recorded, else the manager's
//     without a display; XDG_RUNTIME_DIR falls back to the service's own.
// Nothing else of the service's environment passes on: a switch such as CORV_HEADLESS or
// SDL_AUDIODRIVER in whichever process started the service stays there. Device-wide
// switches live in device.conf.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/graphical_session.h"

namespace corv::notify {

struct ProgramEnvironment {
  std::vector<std::string> entries;  // "NAME=VALUE"
  const char* session = "none";      // where the session came from, for the log
};

// The systemd user manager's environment, or nullopt where no user manager answers.
std::optional<std::vector<std::string>> user_manager_environment();

// The environment from its sources; own is the service's environment.
ProgramEnvironment compose_program_environment(
    const std::vector<std::string>& own, const std::optional<std::vector<std::string>>& manager,
    const EnvironmentVariables& recorded, const std::string& device);

// The environment for a program started now.
ProgramEnvironment program_environment();

}  // namespace corv::notify
