// Host start-up of a device program: the starter passes the command line as the single
// argument after the program name, exactly as given; WinMain gets it as UTF-16.
#include <string>

#include "base/device_log.h"
#include "base/unicode.h"
#include "corv/entry.h"

int main(int argc, char** argv) {
  std::string command_line;
  for (int index = 1; index < argc; ++index) {
    if (index > 1) command_line += ' ';
    command_line += argv[index];
  }
  std::u16string wide = corv::to_utf16(command_line);
  corv::LogLine("process.main").add("cmdline", wide).write();
  int code = WinMain(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x10000)), nullptr,
                     wide.data(), SW_SHOW);
  corv::LogLine("process.exit").add("code", code).write();
  return code;
}
