// ShellExecuteEx for documents: the device path is mapped to the host file and handed, as a
// file URI, to the host's opener (xdg-open) started with posix_spawnp, so no shell ever sees
// the path. The opener is reaped by a thread of its own, as started programs are.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "base/device_log.h"
#include "base/unicode.h"
#include "corv/shell.h"
#include "files/device_path.h"

extern char** environ;

namespace corv {
namespace {

constexpr const char* HostOpener = "xdg-open";
constexpr uintptr_t ShellExecuteSucceeded = 42;  // hInstApp above 32, as the platform gives

// A file URI of a host path: every byte outside the unreserved set and "/" is escaped.
std::string file_uri(const std::filesystem::path& path, std::string_view anchor) {
  std::string uri = "file://";
  for (unsigned char c : path.string()) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  if (!anchor.empty()) uri += "#" + std::string(anchor);
  return uri;
}

bool valid_anchor(std::u16string_view anchor) {
  for (char16_t c : anchor) {
    bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                 c == u'_' || c == u'-' || c == u'.';
    if (!plain) return false;
  }
  return true;
}

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace
}  // namespace corv

BOOL ShellExecuteEx(SHELLEXECUTEINFO* information) {
  using namespace corv;
  if (information == nullptr || information->cbSize != sizeof(SHELLEXECUTEINFO) ||
      information->lpFile == nullptr) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  std::u16string_view file(information->lpFile);
  std::u16string_view anchor;
  if (size_t hash = file.find(u'#'); hash != std::u16string_view::npos) {
    anchor = file.substr(hash + 1);
    file = file.substr(0, hash);
  }
  if (!valid_anchor(anchor)) return fail(ERROR_INVALID_PARAMETER);
  DWORD error = ERROR_SUCCESS;
  auto host = host_path_for(file, &error);
  std::error_code status;
  if (!host || !std::filesystem::is_regular_file(*host, status)) {
    return fail(host ? ERROR_FILE_NOT_FOUND : error);
  }
  std::string uri = file_uri(*host, to_utf8(anchor));
  char* arguments[] = {const_cast<char*>(HostOpener), uri.data(), nullptr};
  pid_t child = 0;
  int spawned = ::posix_spawnp(&child, HostOpener, nullptr, nullptr, arguments, environ);
  if (spawned != 0) {
    LogLine("shell.open.unavailable")
        .add("path", file)
        .add("host", host->string())
        .add("handler", HostOpener)
        .write();
    std::fprintf(stderr, "No program on this computer opens %s; the file is %s\n",
                 to_utf8(file).c_str(), host->c_str());
    return fail(ERROR_NO_ASSOCIATION);
  }
  std::thread([child] {
    int ignored = 0;
    while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  LogLine("shell.open").add("path", file).add("uri", uri).add("handler", HostOpener).write();
  information->hInstApp = reinterpret_cast<HINSTANCE>(ShellExecuteSucceeded);
  return TRUE;
}
