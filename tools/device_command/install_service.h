// The installer's part for the host binaries the device runs from its own folder: the
// notification service's daemon with its systemd user unit, and the sound decoders' module.
#pragma once

#include <filesystem>

namespace corv::device_command {

// Copies the build's daemon to DEVICE/bin/corv-notifyd (outside the device's file
// system; notify::installed_daemon_path()) and writes the unit filled in for this
// device beside it. Nothing to do (true) for a build without the daemon.
bool install_notification_service(const std::filesystem::path& build);
// Copies the build's sound decoders' module to DEVICE/bin (sound::installed_codec_module_path()),
// so the installed programs play files whatever becomes of the build. True when the build
// has none.
bool install_sound_codecs(const std::filesystem::path& build);

}  // namespace corv::device_command
