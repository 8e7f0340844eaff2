/*
 * Builds the "NAME=VALUE" list handed to a started program. program_environment() gathers the
 * inputs (this process's environ, the user manager's reply, the recorded session, the device
 * folder) and compose_program_environment() merges them using its arguments alone. Nothing is
 * cached here, so each call asks the user manager again and can wait on the bus.
 */
#include "notifyd/program_environment.h"

#include <systemd/sd-bus.h>

#include <cstdlib>
#include <string_view>

#include "base/device.h"

extern char** environ;

namespace corv::notify {
namespace {

// A user manager that does not answer within this is taken as absent: an alarm must not
// wait for it.
constexpr uint64_t kUserManagerTimeoutMicroseconds = 2000000;

constexpr std::string_view kIdentityVariables[] = {"HOME", "USER", "LOGNAME",  "SHELL",
                                                   "PATH", "LANG", "LANGUAGE", "TZ"};

// Without an '=', find gives npos and the whole entry comes back as the name, so the caller checks
// for '=' first.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool is_identity_variable(std::string_view name) {
  if (name.rfind("LC_", 0) == 0) return true;
  for (std::string_view known : kIdentityVariables) {
    if (name == known) return true;
  }
  return false;
}

// An empty value counts as no display: "DISPLAY=" alone does not make a session usable.
bool names_display(const EnvironmentVariables& session) {
  for (const auto& [name, value] : session) {
    if ((name == "DISPLAY" || name == "WAYLAND_DISPLAY") && !value.empty()) return true;
  }
  return false;
}

// Looks at the name only, so a variable set to an empty value still counts as present.
bool has(const EnvironmentVariables& session, std::string_view wanted) {
  for (const auto& [name, value] : session) {
    if (name == wanted) return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<std::string>> user_manager_environment() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return std::nullopt;
  sd_bus_set_method_call_timeout(bus, kUserManagerTimeoutMicroseconds);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  char** entries = nullptr;
  int result =
      sd_bus_get_property_strv(bus, "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                               "org.freedesktop.systemd1.Manager", "Environment", &error, &entries);
  sd_bus_error_free(&error);
  // The strings in entries are the caller's own copies, so the bus can be closed before they are
  // read; each string and then the array must be freed.
  sd_bus_flush_close_unref(bus);
  if (result < 0) return std::nullopt;
  std::vector<std::string> environment;
  for (char** at = entries; at != nullptr && *at != nullptr; ++at) {
    environment.emplace_back(*at);
    std::free(*at);
  }
  std::free(entries);
  return environment;
}

ProgramEnvironment compose_program_environment(
    const std::vector<std::string>& own, const std::optional<std::vector<std::string>>& manager,
    const EnvironmentVariables& recorded, const std::string& device) {
  ProgramEnvironment result;
  for (const std::string& entry : own) {
    if (entry.find('=') != std::string::npos && is_identity_variable(name_of(entry))) {
      result.entries.push_back(entry);
    }
  }
  result.entries.push_back("CORV_DEVICE=" + device);

  EnvironmentVariables session;
  EnvironmentVariables from_manager =
      manager ? session_variables_of(*manager) : EnvironmentVariables{};
  // One source is taken whole, never mixed: if the manager has only XDG_RUNTIME_DIR and the
  // recorded session has DISPLAY=:0, the recorded one supplies everything. With no manager and no
  // recorded display, session stays empty and the label "none".
  if (manager && names_display(from_manager)) {
    session = from_manager;
    result.session = "user manager";
  } else if (names_display(recorded)) {
    session = recorded;
    result.session = "recorded";
  } else if (manager) {
    session = from_manager;
    result.session = "user manager without a display";
  }
  if (!has(session, "XDG_RUNTIME_DIR")) {
    for (const auto& [name, value] : session_variables_of(own)) {
      if (name == "XDG_RUNTIME_DIR") session.emplace_back(name, value);
    }
  }
  for (const auto& [name, value] : session) result.entries.push_back(name + "=" + value);
  return result;
}

ProgramEnvironment program_environment() {
  std::vector<std::string> own;
  for (char** at = environ; *at != nullptr; ++at) own.emplace_back(*at);
  return compose_program_environment(own, user_manager_environment(), recorded_graphical_session(),
                                     device_folder().string());
}

}  // namespace corv::notify
