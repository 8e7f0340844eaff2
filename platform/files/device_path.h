// Device paths and host paths. A device path is a backslash path below the device root
// ("\IPSM\Program Files\Corvane\Corvane.exe"); each existing component is looked up
// without regard to case and keeps the host's spelling, while components that do not
// exist yet keep the spelling given, so that files and folders can be created through
// the same mapping. A top-level folder named by a storage card in device.conf maps to
// that card's host folder. Links inside the device root are followed: a user may link
// "My Documents" to a host music folder.
//
//   auto host = corv::host_path_for(u"\\My Documents\\Alarm.mp3");  // root/My Documents/...
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "corv/types.h"

namespace corv {

// The host path of a device path, or nullopt when the path is not a valid device path:
// longer than MAX_PATH - 1 characters (ERROR_FILENAME_EXCED_RANGE), or holding a ".."
// component, a forward slash, a wildcard or another character no device name may hold
// (ERROR_BAD_PATHNAME), or empty (ERROR_PATH_NOT_FOUND). The error, when wanted, is written to
// *error. A path without a leading backslash is taken from the root, as the device has no current
// folder. The host path need not exist.
std::optional<std::filesystem::path> host_path_for(std::u16string_view device_path,
                                                   DWORD* error = nullptr);

// The device path that shows a host path below the device root or a storage card's
// folder, or nullopt when the host path is outside them. The path is taken lexically.
std::optional<std::u16string> device_path_for(const std::filesystem::path& host_path);

// Whether a single name may appear as a device path component (no separators,
// wildcards, control characters, "." or "..").
bool is_valid_device_name(std::u16string_view name);

// Splits a device path at its last backslash: "\A\b.wav" gives "\A" and "b.wav";
// "b.wav" gives "" and "b.wav"; "\b.wav" gives "\" and "b.wav".
std::pair<std::u16string_view, std::u16string_view> split_device_path(
    std::u16string_view device_path);

}  // namespace corv
