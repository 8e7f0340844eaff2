/*
 * Hands the graphical session's environment variables from one process to another through a text
 * file in the device's run folder. Recording filters this process's environment by a fixed list of
 * names and renames a finished file into place. Reading splits that file into lines and passes
 * them through the same filter. Nothing is cached, so every read opens the file again.
 */
#include "base/graphical_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/device.h"
#include "base/device_log.h"

extern char** environ;

namespace corv {
namespace {

constexpr const char* kRecordName = "session.env";
// A record larger than this is no record of ours.
constexpr size_t kRecordLimit = 64 * 1024;

constexpr std::string_view kSessionVariables[] = {
    "DISPLAY",         "WAYLAND_DISPLAY",      "XAUTHORITY",
    "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE",     "DBUS_SESSION_BUS_ADDRESS",
    "PULSE_SERVER",    "PULSE_COOKIE",         "PULSE_RUNTIME_PATH",
    "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR",
};

bool write_all(int file, const std::string& text) {
  size_t done = 0;
  // One write may take only part of the text, so the loop goes on from what was accepted; an
  // interrupted call is repeated.
  while (done < text.size()) {
    ssize_t written = ::write(file, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool is_session_variable(std::string_view name) {
  for (std::string_view known : kSessionVariables) {
    if (name == known) return true;
  }
  return false;
}

EnvironmentVariables session_variables_of(const std::vector<std::string>& entries) {
  EnvironmentVariables variables;
  for (const std::string& entry : entries) {
    // The first '=' splits the entry, so "PULSE_SERVER=unix:a=b" keeps the value "unix:a=b".
    size_t equals = entry.find('=');
    if (equals == std::string::npos || !is_session_variable(entry.substr(0, equals))) continue;
    std::string value = entry.substr(equals + 1);
    // A line per variable: a value with a line break cannot be kept, nor be a display.
    if (value.find('\n') != std::string::npos) continue;
    variables.emplace_back(entry.substr(0, equals), value);
  }
  return variables;
}

void record_graphical_session() {
  std::vector<std::string> entries;
  for (char** at = environ; *at != nullptr; ++at) entries.emplace_back(*at);
  std::string text;
  // With none of the variables set the text is empty, and an empty record still replaces the
  // previous one.
  for (const auto& [name, value] : session_variables_of(entries)) text += name + "=" + value + "\n";

  // Written beside the final name and renamed over it, so the service reads one whole record.
  std::string path = (device_run_folder() / kRecordName).string();
  // The process id keeps two programs recording at once from writing into the same temporary file.
  std::string temporary = path + ".new." + std::to_string(::getpid());
  int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = file >= 0 && write_all(file, text);
  // The close comes before "&& ok" so that it runs even after a failed write; its own failure also
  // stops the rename.
  if (file >= 0) ok = ::close(file) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    LogLine("session.record.failed").add("error", std::strerror(errno)).write();
    ::unlink(temporary.c_str());
  }
}

EnvironmentVariables recorded_graphical_session() {
  std::string path = (device_run_folder() / kRecordName).string();
  int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return {};
  std::string text;
  char buffer[4096];
  ssize_t length;
  while ((length = ::read(file, buffer, sizeof buffer)) > 0 && text.size() < kRecordLimit) {
    text.append(buffer, static_cast<size_t>(length));
  }
  ::close(file);
  std::vector<std::string> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line break runs to the end of the text, and start then passes the size
    // and ends the loop.
    if (end == std::string::npos) end = text.size();
    entries.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return session_variables_of(entries);
}

}  // namespace corv
