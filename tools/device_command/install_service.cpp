#include "tools/device_command/install_service.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "base/device.h"
#include "notify/notify_service.h"
#include "sound/codecs.h"

namespace corv::device_command {
namespace {
namespace fs = std::filesystem;

constexpr const char* kDaemonInBuild = "platform/notifyd/corv-notifyd";
constexpr const char* kUnitTemplateInBuild = "platform/notifyd/corv-notifyd.service.in";
constexpr const char* kUnitName = "corv-notifyd.service";

// A value for a unit file, whole: double quotes around it, with '\' and '"' escaped and
// '%' doubled so that systemd takes no part of a path for a specifier.
std::string unit_quoted(const std::string& text) {
  // For example, CORV_DEVICE=/home/a b/50% becomes "CORV_DEVICE=/home/a b/50%%": the quotes keep
  // the space inside one value, and systemd reads the doubled sign as a single one.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

void replace(std::string& text, const std::string& placeholder, const std::string& value) {
  // The search resumes behind the inserted value, so a value that contains its own placeholder is
  // not expanded again and cannot make the loop endless.
  for (size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

// Writes beside the final name and renames over it, so a running daemon keeps its file
// and the new one appears whole.
bool place(const fs::path& target, const std::function<bool(const fs::path&)>& write) {
  // The temporary file sits in the target's own folder because a rename cannot cross file systems.
  // The process id in its name keeps two installers running at once from writing to the same file.
  fs::path temporary = target;
  temporary += ".new." + std::to_string(::getpid());
  std::error_code error;
  bool ok = write(temporary);
  if (ok) fs::rename(temporary, target, error);
  if (!ok || error) {
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace

bool install_notification_service(const fs::path& build) {
  std::error_code error;
  fs::path daemon = build / kDaemonInBuild;
  if (build.empty() || !fs::is_regular_file(daemon, error)) return true;
  fs::path target = notify::installed_daemon_path();
  fs::create_directories(target.parent_path(), error);
  bool copied = place(target, [&](const fs::path& temporary) {
    std::error_code copy_error;
    fs::copy_file(daemon, temporary, fs::copy_options::overwrite_existing, copy_error);
    return !copy_error;
  });
  if (!copied) {
    std::fprintf(stderr, "corv install: cannot copy %s to %s\n", daemon.c_str(), target.c_str());
    return false;
  }
  std::printf("  service  %s\n", target.c_str());

  std::ifstream in(build / kUnitTemplateInBuild);
  std::string unit((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A template that is absent or empty is not an error: the daemon stays installed and no unit is
  // written.
  if (unit.empty()) return true;
  // The whole assignment is quoted, name included, so a device path with spaces remains one
  // environment setting.
  replace(unit, "@DEVICE_ENVIRONMENT@", unit_quoted("CORV_DEVICE=" + device_folder().string()));
  replace(unit, "@DAEMON@", unit_quoted(target.string()));
  fs::path unit_path = target.parent_path() / kUnitName;
  bool written = place(unit_path, [&](const fs::path& temporary) {
    std::ofstream out(temporary, std::ios::trunc);
    out << unit;
    // Flushing here brings a late write error, such as a full disk, into the result before place()
    // renames the file over the old unit.
    return static_cast<bool>(out.flush());
  });
  if (!written) {
    std::fprintf(stderr, "corv install: cannot write %s\n", unit_path.c_str());
    return false;
  }
  std::printf("  unit     %s (for systemd: see the README)\n", unit_path.c_str());
  return true;
}

bool install_sound_codecs(const fs::path& build) {
  std::error_code error;
  fs::path module = build / sound::kCodecModuleInBuildTree;
  if (build.empty() || !fs::is_regular_file(module, error)) return true;
  fs::path target = sound::installed_codec_module_path();
  fs::create_directories(target.parent_path(), error);
  bool copied = place(target, [&](const fs::path& temporary) {
    std::error_code copy_error;
    fs::copy_file(module, temporary, fs::copy_options::overwrite_existing, copy_error);
    return !copy_error;
  });
  if (!copied) {
    std::fprintf(stderr, "corv install: cannot copy %s to %s\n", module.c_str(), target.c_str());
    return false;
  }
  std::printf("  decoders %s\n", target.c_str());
  return true;
}

}  // namespace corv::device_command
