// The user's graphical session as the device's programs see it: the display, its
// authority, the runtime folder and the sound server. The notification service hands
// these to the programs it starts, whoever started the service (notifyd/program_environment.h).
//
// A program of the device that opens a host window records them in run/session.env
// (mode 0600, "NAME=VALUE" lines, replaced whole), so the latest session that opened a
// window is known even where no systemd user manager tells it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corv {

using EnvironmentVariables = std::vector<std::pair<std::string, std::string>>;

// Whether a variable describes the graphical session (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY,
// XDG_RUNTIME_DIR, the sound servers' PULSE_SERVER, PIPEWIRE_REMOTE, ...).
bool is_session_variable(std::string_view name);
// Those of "NAME=VALUE" entries that describe the session, in their order.
EnvironmentVariables session_variables_of(const std::vector<std::string>& entries);

// Writes this process's session variables to run/session.env. Logged when it fails.
void record_graphical_session();
// What run/session.env holds now; empty when nothing was recorded.
EnvironmentVariables recorded_graphical_session();

}  // namespace corv
