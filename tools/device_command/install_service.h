// The installer's part for the notification service: the daemon and its systemd user unit.
#pragma once

#include <filesystem>

namespace corv::device_command {

// Copies the build's daemon to DEVICE/bin/corv-notifyd (outside the device's file
// system; notify::installed_daemon_path()) and writes the unit filled in for this
// device beside it. Nothing to do (true) for a build without the daemon.
bool install_notification_service(const std::filesystem::path& build);

}  // namespace corv::device_command
