// Host start-up of a device program: the starter passes the command line as the single
// argument after the program name, exactly as given; WinMain gets it as UTF-16.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/device.h"
#include "base/device_log.h"
#include "base/device_trust.h"
#include "base/program_record.h"
#include "base/unicode.h"
#include "corv/entry.h"
#include "window/termination.h"

namespace {

// This program's own record, removed when it ends (base/program_record.h).
std::string& program_record() {
  static std::string path;
  return path;
}

void remove_program_record() {
  if (!program_record().empty()) ::unlink(program_record().c_str());
}

void record_this_program() {
  program_record() = corv::record_program(::getpid());
  std::atexit(remove_program_record);
}

}  // namespace

int main(int argc, char** argv) {
  corv::refuse_untrusted_device_folder(argc > 0 ? argv[0] : "corvane");
  corv::refuse_unwritable_run_folder(argc > 0 ? argv[0] : "corvane");
  corv::close_windows_on_termination();
  record_this_program();
  // The device folder exists now; a program never makes it again once it has gone (a test's
  // or a user's removed device), not even for its last log line.
  corv::never_create_device_folder();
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
