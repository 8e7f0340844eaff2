// The conversation between the client calls and the notification daemon, corv-notifyd.
// It is short, because everything that matters is in the tables (notification_store.h):
//
//   client -> daemon   one datagram (any content) on run/notifyd.sock: "re-read your
//                      tables". The daemon trusts nothing in it, and ignores datagrams from
//                      another user (SCM_CREDENTIALS).
//   run/notifyd.pid    held with flock by the one running daemon of the device; it holds
//                      the daemon's pid and, on the second line, its host executable.
//
// If no daemon listens, wake_service() starts one, so alarms work whatever started first.
// The daemon binary is, in this order: $CORV_NOTIFYD; the one `corv install` put in the
// device folder (bin/corv-notifyd, which the systemd unit runs too); device.conf's
// host_programs (the build folder `corv install` recorded) + /platform/notifyd/corv-notifyd;
// the platform/notifyd/corv-notifyd of a build tree that holds the calling executable.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace corv::notify {

std::filesystem::path service_socket_path();    // run/notifyd.sock
std::filesystem::path service_pid_path();       // run/notifyd.pid
std::filesystem::path installed_daemon_path();  // bin/corv-notifyd, placed by corv install

// The daemon binary to start, or nullopt when none is found.
std::optional<std::filesystem::path> find_daemon_binary();

// Tells the daemon to re-read its tables; starts it (detached, in its own session) when
// none is running. Returns false only when no daemon runs and none could be started.
// Both do nothing, successfully, on a device whose device.conf says
// notification_service = off.
bool wake_service();
// Makes sure a daemon runs, starting one when none does; false when none runs and none
// could be started, so nothing would deliver what a call stores.
bool ensure_service();

// The running daemon's pid, read from the pid file while the daemon holds it; nullopt
// when no daemon runs on this device.
std::optional<pid_t> running_daemon_pid();

// The daemon's command-line switch for being started by wake_service(): it detaches and
// its first process ends once the daemon is ready (or found another one running).
constexpr const char* kBackgroundSwitch = "--background";

}  // namespace corv::notify
