// corv run: starts the notification service and the clock on the device. With a display
// the clock opens in a window and the verb waits until it is closed; without one it runs
// headless in the background and the verb says how to see it.
#include <cstdio>
#include <string>

#include "base/unicode.h"
#include "corv/files.h"
#include "corv/process.h"
#include "display/backend.h"
#include "notify/notify_service.h"
#include "tools/device_command/program_paths.h"
#include "tools/device_command/verbs.h"

namespace corv::device_command {
namespace {

constexpr char kUsage[] = "run";

int run(const Arguments& arguments) {
  if (!arguments.empty()) return print_usage_error(kUsage);
  if (!notify::wake_service()) {
    std::fprintf(stderr,
                 "corv run: the notification service could not be started; alarms "
                 "will not ring while Corvane is closed (see corv log)\n");
  }
  std::u16string path = install_folder() + u"\\Corvane.exe";
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "corv run: Corvane is not installed; run corv install\n");
    return 1;
  }
  PROCESS_INFORMATION information{};
  if (!CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                      &information)) {
    std::fprintf(stderr, "corv run: cannot start Corvane (error %u)\n",
                 static_cast<unsigned>(GetLastError()));
    return 1;
  }
  if (!display::display_wanted()) {
    CloseHandle(information.hProcess);
    std::printf(
        "Corvane is running without a display (no DISPLAY, headless = 1 in device.conf, or "
        "CORV_HEADLESS=1).\n"
        "  See the clock:     ./corv shot clock.png   (then open clock.png)\n"
        "  Press a soft key:  ./corv key F1\n"
        "  Follow it:         ./corv log\n"
        "  Stop it:           ./corv stop\n");
    return 0;
  }
  std::printf("Corvane is running; close its window to end it (alarms still ring).\n");
  WaitForSingleObject(information.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(information.hProcess, &code);
  CloseHandle(information.hProcess);
  return code == 1 ? 0 : static_cast<int>(code);
}

}  // namespace

CORV_VERB("run", kUsage, run);

}  // namespace corv::device_command
