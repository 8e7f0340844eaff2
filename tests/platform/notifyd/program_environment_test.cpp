// Which environment the programs the service starts get, from the service's own, the
// user manager's and the recorded session: one row per situation a service meets.
#include "notifyd/program_environment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corv::notify {
namespace {

struct Case {
  const char* situation;
  std::vector<std::string> own;  // the service's environment
  // No value means that no user manager answered. That differs from one that answered without
  // naming a display, and the two get different session names.
  std::optional<std::vector<std::string>> manager;
  EnvironmentVariables recorded;
  // Compared as a whole vector, so a changed order fails as well as a changed value.
  std::vector<std::string> expected;  // in order
  const char* session;
};

// Holds one of each kind: variables that pass on, such as HOME and TZ; switches that must not,
// such as CORV_HEADLESS; a DISPLAY that no row expects back; and an XDG_RUNTIME_DIR that is used
// when the user manager names none.
const std::vector<std::string> kStarter = {
    "HOME=/home/ann",        "PATH=/usr/bin",         "LANG=ru_RU.UTF-8",
    "LC_TIME=de_DE.UTF-8",   "TZ=Europe/Moscow",      "CORV_HEADLESS=1",
    "SDL_AUDIODRIVER=dummy", "DISPLAY=:99",           "XDG_RUNTIME_DIR=/run/user/1000",
    "CORV_TRACE=/tmp/trace", "CORV_DEVICE=/elsewhere"};
// What each row's result begins with. CORV_DEVICE is the device given to the call, not the
// /elsewhere of the starter.
const std::vector<std::string> kIdentity = {"HOME=/home/ann",   "PATH=/usr/bin",
                                            "LANG=ru_RU.UTF-8", "LC_TIME=de_DE.UTF-8",
                                            "TZ=Europe/Moscow", "CORV_DEVICE=/dev/one"};

// Takes base by value, so the shared kIdentity stays unchanged from row to row.
std::vector<std::string> with(std::vector<std::string> base, std::vector<std::string> more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

TEST(ProgramEnvironmentTest, TheSessionComesFromItsSourcesAndNoStartersSwitchPassesOn) {
  // The rows follow the order of preference. A display from the user manager, X11 or Wayland,
  // beats the recorded one: :0 wins over :5, while the manager's HOME and FOO are left out.
  // Without a display there, the recorded session supplies :5. With no display in either, the
  // manager's other variables still count, so /run/user/7 replaces the starter's /run/user/1000.
  const Case cases[] = {
      {"desktop user manager",
       kStarter,
       std::vector<std::string>{"DISPLAY=:0", "XAUTHORITY=/run/user/1000/xauth",
                                "XDG_RUNTIME_DIR=/run/user/1000", "HOME=/root", "FOO=bar"},
       {{"DISPLAY", ":5"}},
       with(kIdentity,
            {"DISPLAY=:0", "XAUTHORITY=/run/user/1000/xauth", "XDG_RUNTIME_DIR=/run/user/1000"}),
       "user manager"},
      {"wayland only",
       kStarter,
       std::vector<std::string>{"WAYLAND_DISPLAY=wayland-0", "PIPEWIRE_REMOTE=pipewire-0"},
       {},
       with(kIdentity, {"WAYLAND_DISPLAY=wayland-0", "PIPEWIRE_REMOTE=pipewire-0",
                        "XDG_RUNTIME_DIR=/run/user/1000"}),
       "user manager"},
      {"user manager before the desktop",
       kStarter,
       std::vector<std::string>{"XDG_RUNTIME_DIR=/run/user/1000"},
       {{"DISPLAY", ":5"}, {"PULSE_SERVER", "unix:/p"}},
       with(kIdentity, {"DISPLAY=:5", "PULSE_SERVER=unix:/p", "XDG_RUNTIME_DIR=/run/user/1000"}),
       "recorded"},
      {"user manager, no display anywhere",
       kStarter,
       std::vector<std::string>{"XDG_RUNTIME_DIR=/run/user/7", "PULSE_SERVER=unix:/q"},
       {},
       with(kIdentity, {"XDG_RUNTIME_DIR=/run/user/7", "PULSE_SERVER=unix:/q"}),
       "user manager without a display"},
      {"nothing known",
       kStarter,
       std::nullopt,
       {},
       with(kIdentity, {"XDG_RUNTIME_DIR=/run/user/1000"}),
       "none"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.situation);
    ProgramEnvironment environment =
        compose_program_environment(row.own, row.manager, row.recorded, "/dev/one");
    EXPECT_EQ(environment.entries, row.expected);
    // Compares the text, since two equal C strings need not share an address.
    EXPECT_STREQ(environment.session, row.session);
  }
}

}  // namespace
}  // namespace corv::notify
