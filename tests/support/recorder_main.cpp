// corv_recorder: a tiny device program for tests of starting programs. It writes the
// command line WinMain received, as UTF-8 and nothing else, to the file that
// CORV_RECORDER_OUT names; when CORV_RECORDER_HOLD names a file it keeps running until
// that file exists; it ends with the code CORV_RECORDER_EXIT gives (default 0).
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "base/unicode.h"
#include "corv/entry.h"

namespace {

constexpr useconds_t kHoldPollMicroseconds = 10000;

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int) {
  if (const char* out = std::getenv("CORV_RECORDER_OUT")) {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << corv::to_utf8(command_line == nullptr ? u"" : command_line);
  }
  if (const char* hold = std::getenv("CORV_RECORDER_HOLD")) {
    while (::access(hold, F_OK) != 0) ::usleep(kHoldPollMicroseconds);
  }
  const char* code = std::getenv("CORV_RECORDER_EXIT");
  return code == nullptr ? 0 : std::atoi(code);
}
