/*
 * Puts a launcher entry and its icon into the user's data folder when the current device is the
 * default one. The icon goes first, so a failure there returns before the entry is touched. Cases
 * that call for no entry count as success; a failed write of either file returns false.
 */
#include "tools/device_command/install_desktop_entry.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "base/device.h"
#include "display/host_icon.h"

namespace corv::device_command {
namespace {
namespace fs = std::filesystem;

bool is_default_device() {
  std::error_code error;
  fs::path device = device_folder();
  fs::path standard = default_device_folder();
  // The plain comparison also covers a folder that does not exist yet, for which equivalent() sets
  // the error and returns false. equivalent() adds different spellings of one existing folder,
  // such as a path through a symlink.
  return device == standard || fs::equivalent(device, standard, error);
}

// A path in an Exec line: quoted, with the characters the desktop entry format escapes
// inside quotes.
std::string quoted(const fs::path& path) {
  std::string out = "\"";
  for (char character : path.string()) {
    if (character == '"' || character == '`' || character == '$' || character == '\\') {
      out += "\\\\";
    }
    out += character;
  }
  return out + "\"";
}

}  // namespace

bool install_desktop_entry(const fs::path& build) {
  fs::path data = user_data_folder();
  if (!is_default_device() || build.empty() || data.empty()) return true;
  // The entry names this file as Icon=corvane, without folder or extension, so the two names must
  // change together.
  fs::path icon = data / "icons" / "hicolor" / "64x64" / "apps" / "corvane.png";
  fs::path entry = data / "applications" / "corvane.desktop";
  std::error_code error;
  fs::create_directories(icon.parent_path(), error);
  fs::create_directories(entry.parent_path(), error);
  if (!display::write_host_icon_png(icon)) {
    std::fprintf(stderr, "corv install: cannot write the icon %s\n", icon.c_str());
    return false;
  }
  std::printf("  icon     %s\n", icon.c_str());
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Corvane\n"
      "Comment=Bedside alarm clock\n"
      "Exec=" +
      quoted(build / "tools" / "corv-device") +
      " run\n"
      "Icon=corvane\n"
      "Terminal=false\n"
      "Categories=Utility;Clock;\n"
      "StartupWMClass=corvane\n";
  if (!replace_file_atomically(entry, text)) {
    std::fprintf(stderr, "corv install: cannot write the desktop entry %s\n", entry.c_str());
    return false;
  }
  std::printf("  desktop  %s\n", entry.c_str());
  return true;
}

}  // namespace corv::device_command
