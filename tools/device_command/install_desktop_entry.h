// The installer's part for the desktop: on the default device, a desktop entry and its icon
// in the user's XDG data folder, so the clock appears in the desktop's launcher and starts
// on that device. Installs onto other devices (tests, --device) leave the desktop alone.
#pragma once

#include <filesystem>

namespace corv::device_command {

// ${XDG_DATA_HOME:-~/.local/share}/applications/corvane.desktop, starting `corv-device run`
// from the build folder, and icons/hicolor/64x64/apps/corvane.png. True when written or
// not wanted; false when writing failed.
bool install_desktop_entry(const std::filesystem::path& build);

}  // namespace corv::device_command
