// corv shot FILE.png | key NAME | tap X Y | screen WxH | flavour 4|5: the device's screen
// as its user sees and touches it. The running programs are asked over the window
// system's connection (window_protocol.h, Display requests): the shot is written by the
// program itself into the device's shots folder and moved from there; keys and taps take
// the same road in the program as the SDL window's input.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "base/device.h"
#include "base/unicode.h"
#include "display/screen.h"
#include "tools/device_command/verbs.h"
#include "window/peer_link.h"
#include "window/window_protocol.h"
#include "window/window_registry.h"
#include "window/window_system.h"

namespace corv::device_command {
namespace {

namespace fs = std::filesystem;
using window_protocol::DisplayRequest;

constexpr char kShotUsage[] = "shot FILE.png";
constexpr char kKeyUsage[] = "key F1|F2|Escape|Enter|Up|Down|Left|Right";
constexpr char kTapUsage[] = "tap X Y";
constexpr char kTypeUsage[] = "type TEXT";
constexpr char kScreenUsage[] = "screen [WxH]";
constexpr char kFlavourUsage[] = "flavour 4|5";
constexpr int MaxScreenSide = 4096;
constexpr WORD StylusDown = 0;
constexpr WORD StylusUp = 2;

LRESULT ask(pid_t process, DisplayRequest request, uint64_t wparam, int64_t lparam) {
  return window::request_display(process, static_cast<uint32_t>(request), wparam, lparam);
}

// The process whose screen is in front: the owner of the device's foreground window.
pid_t front_process() {
  HWND foreground = window::read_foreground();
  if (foreground == nullptr) return 0;
  pid_t process = window::handle_process(foreground);
  return window::process_alive(process) ? process : 0;
}

bool parse_number(const std::string& text, int low, int high, int& number) {
  try {
    size_t used = 0;
    int parsed = std::stoi(text, &used);
    if (used != text.size() || parsed < low || parsed > high) return false;
    number = parsed;
    return true;
  } catch (...) {
    return false;
  }
}

int shot_verb(const Arguments& arguments) {
  if (arguments.size() != 1 || arguments[0].empty()) return print_usage_error(kShotUsage);
  ensure_device_folder();
  // The main program's screen; else whichever program is in front.
  HWND main_window = FindWindowW(u"Corvane", nullptr);
  pid_t process = main_window != nullptr ? window::handle_process(main_window) : front_process();
  if (process == 0) {
    std::fprintf(stderr, "corv shot: no program of the device is showing a screen\n");
    return 1;
  }
  auto number = (static_cast<uint64_t>(::getpid()) << 32) ^
                static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  if (ask(process, DisplayRequest::Shot, number, 0) != 1) {
    std::error_code ignored;
    fs::remove(display::shot_path(number), ignored);  // in case it came after all
    std::fprintf(stderr, "corv shot: program %d did not write its screen (see corv log)\n",
                 static_cast<int>(process));
    return 1;
  }
  fs::path written = display::shot_path(number);
  fs::path target = arguments[0];
  std::error_code error;
  fs::rename(written, target, error);
  if (error) {
    // Another file system: copy, then drop the original.
    error.clear();
    fs::copy_file(written, target, fs::copy_options::overwrite_existing, error);
    fs::remove(written);
    if (error) {
      std::fprintf(stderr, "corv shot: cannot write %s: %s\n", target.c_str(),
                   error.message().c_str());
      return 1;
    }
  }
  std::printf("%s\n", target.c_str());
  return 0;
}

int key_verb(const Arguments& arguments) {
  if (arguments.size() != 1) return print_usage_error(kKeyUsage);
  WPARAM key = display::key_from_name(arguments[0]);
  if (key == 0) return print_usage_error(kKeyUsage);
  pid_t process = front_process();
  if (process == 0) {
    std::fprintf(stderr, "corv key: no program of the device is in front\n");
    return 1;
  }
  if (ask(process, DisplayRequest::Key, key, 1) != 1 ||
      ask(process, DisplayRequest::Key, key, 0) != 1) {
    std::fprintf(stderr, "corv key: program %d did not take the key\n", static_cast<int>(process));
    return 1;
  }
  return 0;
}

// Each character of the text, in order, as the focus control of the front program takes
// typed text.
int type_verb(const Arguments& arguments) {
  if (arguments.size() != 1 || arguments[0].empty()) return print_usage_error(kTypeUsage);
  std::u16string text = to_utf16(arguments[0]);
  pid_t process = front_process();
  if (process == 0) {
    std::fprintf(stderr, "corv type: no program of the device is in front\n");
    return 1;
  }
  for (char16_t unit : text) {
    if (ask(process, DisplayRequest::Text, unit, 0) != 1) {
      std::fprintf(stderr, "corv type: program %d did not take the text\n",
                   static_cast<int>(process));
      return 1;
    }
  }
  return 0;
}

int tap_verb(const Arguments& arguments) {
  int x = 0;
  int y = 0;
  if (arguments.size() != 2 || !parse_number(arguments[0], 0, MaxScreenSide - 1, x) ||
      !parse_number(arguments[1], 0, MaxScreenSide - 1, y)) {
    return print_usage_error(kTapUsage);
  }
  pid_t process = front_process();
  if (process == 0) {
    std::fprintf(stderr, "corv tap: no program of the device is in front\n");
    return 1;
  }
  uint64_t point = static_cast<uint64_t>(x) | (static_cast<uint64_t>(y) << 16);
  if (ask(process, DisplayRequest::Stylus, point, StylusDown) != 1 ||
      ask(process, DisplayRequest::Stylus, point, StylusUp) != 1) {
    std::fprintf(stderr, "corv tap: program %d has no screen to tap\n", static_cast<int>(process));
    return 1;
  }
  return 0;
}

int screen_verb(const Arguments& arguments) {
  ensure_device_folder();
  if (arguments.empty()) {
    DeviceConfig config = device_config();
    std::printf("%dx%d\n", config.screen_width, config.screen_height);
    return 0;
  }
  const std::string& size = arguments[0];
  size_t by = size.find('x');
  int width = 0;
  int height = 0;
  if (arguments.size() != 1 || by == std::string::npos ||
      !parse_number(size.substr(0, by), 1, MaxScreenSide, width) ||
      !parse_number(size.substr(by + 1), 1, MaxScreenSide, height)) {
    return print_usage_error(kScreenUsage);
  }
  // The old height is put back when only the width could be written.
  int old_width = device_config().screen_width;
  if (!set_device_property("screen_width", std::to_string(width))) {
    return print_not_written("screen");
  }
  if (!set_device_property("screen_height", std::to_string(height))) {
    int cause = errno;
    set_device_property("screen_width", std::to_string(old_width));
    errno = cause;
    return print_not_written("screen");
  }
  // Every running program follows at once.
  std::set<pid_t> processes;
  for (const window::TopLevelEntry& entry : window::other_processes_windows()) {
    processes.insert(window::handle_process(reinterpret_cast<HWND>(entry.handle)));
  }
  uint64_t packed = static_cast<uint64_t>(width) | (static_cast<uint64_t>(height) << 16);
  int told = 0;
  for (pid_t process : processes) {
    if (ask(process, DisplayRequest::ScreenSize, packed, 0) == 1) ++told;
  }
  std::printf("Screen %dx%d (%d running program%s resized)\n", width, height, told,
              told == 1 ? "" : "s");
  return 0;
}

int flavour_verb(const Arguments& arguments) {
  if (arguments.size() != 1 || (arguments[0] != "4" && arguments[0] != "5")) {
    return print_usage_error(kFlavourUsage);
  }
  ensure_device_folder();
  if (!set_device_property("os_major", arguments[0])) return print_not_written("flavour");
  std::printf("Operating system version %s.0 from the next start of each program\n",
              arguments[0].c_str());
  return 0;
}

}  // namespace

CORV_VERB("shot", kShotUsage, shot_verb);
CORV_VERB("key", kKeyUsage, key_verb);
CORV_VERB("tap", kTapUsage, tap_verb);
CORV_VERB("type", kTypeUsage, type_verb);
CORV_VERB("screen", kScreenUsage, screen_verb);
CORV_VERB("flavour", kFlavourUsage, flavour_verb);

}  // namespace corv::device_command
