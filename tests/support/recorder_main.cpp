// corv_recorder: a tiny device program for tests of starting programs. It writes the
// command line WinMain received, as UTF-8 and nothing else, to the file that "out" names;
// when "hold" names a file it keeps running until that file exists; when "environment"
// names a file it writes its whole environment there, one "NAME=VALUE" a line; it ends
// with the code "exit" gives (default 0).
//
// Each setting comes from the environment (CORV_RECORDER_OUT, CORV_RECORDER_HOLD,
// CORV_RECORDER_ENVIRONMENT, CORV_RECORDER_EXIT) for a recorder the test starts itself,
// else from recorder.conf in the device folder ("out = PATH" lines), for one that the
// notification service starts, which passes no test's variables on.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "base/device.h"
#include "base/unicode.h"
#include "corv/entry.h"

extern char** environ;

namespace {

constexpr useconds_t kHoldPollMicroseconds = 10000;

std::map<std::string, std::string> device_settings() {
  std::map<std::string, std::string> settings;
  std::ifstream in(corv::device_folder() / "recorder.conf");
  std::string line;
  while (std::getline(in, line)) {
    size_t equals = line.find(" = ");
    if (equals != std::string::npos) settings[line.substr(0, equals)] = line.substr(equals + 3);
  }
  return settings;
}

std::string setting(const char* variable, const char* key) {
  if (const char* value = std::getenv(variable)) return value;
  static const std::map<std::string, std::string> settings = device_settings();
  auto found = settings.find(key);
  return found == settings.end() ? std::string() : found->second;
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int) {
  if (std::string out = setting("CORV_RECORDER_OUT", "out"); !out.empty()) {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << corv::to_utf8(command_line == nullptr ? u"" : command_line);
  }
  if (std::string path = setting("CORV_RECORDER_ENVIRONMENT", "environment"); !path.empty()) {
    std::string temporary = path + ".new";
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      for (char** at = environ; *at != nullptr; ++at) file << *at << '\n';
    }
    std::rename(temporary.c_str(), path.c_str());  // whole, for a test that waits for it
  }
  if (std::string hold = setting("CORV_RECORDER_HOLD", "hold"); !hold.empty()) {
    while (::access(hold.c_str(), F_OK) != 0) ::usleep(kHoldPollMicroseconds);
  }
  std::string code = setting("CORV_RECORDER_EXIT", "exit");
  return code.empty() ? 0 : std::atoi(code.c_str());
}
