// Linking the device's "My Music" to the user's music folder.
#include "tools/device_command/install_music_link.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "base/device.h"

namespace corv::device_command {
namespace {
namespace fs = std::filesystem;

std::optional<fs::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    return fs::path(home);
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return fs::path(entry->pw_dir);
  }
  return std::nullopt;
}

// The value of XDG_MUSIC_DIR in user-dirs.dirs: a quoted "$HOME/..." or absolute path, one
// "NAME=value" a line, '#' comments. Empty when there is no such line.
std::string music_entry(const fs::path& file, const fs::path& home) {
  std::ifstream in(file);
  std::string line;
  std::string value;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.compare(start, 14, "XDG_MUSIC_DIR=") != 0) continue;
    std::string text = line.substr(start + 14);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
      text = text.substr(1, text.size() - 2);
    }
    if (text.rfind("$HOME", 0) == 0) {
      text = home.string() + text.substr(5);
    }
    if (!text.empty() && text[0] == '/') value = text;  // the last line counts
  }
  return value;
}

}  // namespace

std::optional<fs::path> user_music_folder() {
  std::optional<fs::path> home = home_folder();
  if (!home) return std::nullopt;
  fs::path config = *home / ".config";
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') config = xdg;
  std::string entry = music_entry(config / "user-dirs.dirs", *home);
  if (entry.empty()) return *home / "Music";
  fs::path music = fs::path(entry).lexically_normal();
  if (music == home->lexically_normal() || music == (*home / "").lexically_normal()) {
    return std::nullopt;
  }
  return music;
}

bool link_user_music() {
  std::optional<fs::path> music = user_music_folder();
  std::error_code error;
  if (!music || !fs::is_directory(*music, error)) return true;
  fs::path documents = device_root() / "My Documents";
  if (fs::is_symlink(documents, error) || !fs::is_directory(documents, error)) return true;
  for (const auto& [name, folder] : device_config().storage_cards) {
    (void)folder;
    // A card named like the documents folder is where the device's documents are.
    if (strcasecmp(name.c_str(), "My Documents") == 0) return true;
  }
  // Any entry spelled "My Music" in any case is the device's own.
  for (const fs::directory_entry& entry : fs::directory_iterator(documents, error)) {
    if (strcasecmp(entry.path().filename().c_str(), "My Music") == 0) return true;
  }
  if (error) return true;
  fs::path link = documents / "My Music";
  fs::create_directory_symlink(*music, link, error);
  if (error) {
    std::fprintf(stderr, "corv install: cannot link %s to %s: %s\n", link.c_str(), music->c_str(),
                 error.message().c_str());
    return false;
  }
  std::printf("  link     \\My Documents\\My Music -> %s\n", music->c_str());
  return true;
}

}  // namespace corv::device_command
