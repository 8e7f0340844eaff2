// corv start NAME [COMMAND-LINE]: starts Corvane, Corvmgr or Chime from where the
// installer put it, through the platform's CreateProcessW, waits for it and returns
// its exit code.
#include <cstdio>
#include <string>

#include "base/unicode.h"
#include "corv/files.h"
#include "corv/process.h"
#include "tools/device_command/program_paths.h"
#include "tools/device_command/verbs.h"

namespace corv::device_command {
namespace {

constexpr char kUsage[] = "start Corvane|Corvmgr|Chime [COMMAND-LINE]";

int start(const Arguments& arguments) {
  if (arguments.empty()) return print_usage_error(kUsage);
  std::string name = fold_case_utf8(arguments[0]);
  std::u16string path;
  if (name == "corvane") {
    path = install_folder() + u"\\Corvane.exe";
  } else if (name == "chime") {
    path = install_folder() + u"\\Chime.exe";
  } else if (name == "corvmgr") {
    path = application_data_folder() + u"\\Corvane\\Corvmgr.exe";
  } else {
    std::fprintf(stderr, "corv start: unknown program '%s' (Corvane, Corvmgr or Chime)\n",
                 arguments[0].c_str());
    return 1;
  }
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "corv start: %s is not installed (%s is missing); run corv install\n",
                 arguments[0].c_str(), to_utf8(path).c_str());
    return 1;
  }

  // The rest of the arguments make the command line, joined by single blanks.
  bool has_command_line = arguments.size() > 1;
  std::string joined;
  for (size_t index = 1; index < arguments.size(); ++index) {
    if (index > 1) joined += ' ';
    joined += arguments[index];
  }
  std::u16string command_line = to_utf16(joined);

  PROCESS_INFORMATION information{};
  if (!CreateProcessW(path.c_str(), has_command_line ? command_line.data() : nullptr, nullptr,
                      nullptr, FALSE, 0, nullptr, nullptr, nullptr, &information)) {
    std::fprintf(stderr, "corv start: cannot start %s (error %u)\n", to_utf8(path).c_str(),
                 static_cast<unsigned>(GetLastError()));
    return 1;
  }
  WaitForSingleObject(information.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(information.hProcess, &code);
  CloseHandle(information.hThread);
  CloseHandle(information.hProcess);
  return static_cast<int>(code);
}

}  // namespace

CORV_VERB("start", kUsage, start);

}  // namespace corv::device_command
