// What other processes of the device may ask of this process's screen (the device
// command's shot, key, tap and screen verbs), and the PNG screenshots.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "base/device.h"
#include "base/device_log.h"
#include "display/png_file.h"
#include "display/screen_state.h"
#include "window/window_protocol.h"

namespace corv::display {
namespace {

using window_protocol::DisplayRequest;

// Screens larger than this are no device's.
constexpr int MaxScreenSide = 4096;

// A shot nobody took away within this long was left by a command that gave up or was
// killed; the next request removes it, so the run folder does not fill with screens.
constexpr auto kShotKeptFor = std::chrono::minutes(1);

void remove_stale_shots() {
  std::error_code error;
  auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& entry : std::filesystem::directory_iterator(shots_folder(), error)) {
    std::error_code entry_error;
    if (!entry.is_regular_file(entry_error)) continue;
    auto written = entry.last_write_time(entry_error);
    if (!entry_error && now - written > kShotKeptFor) std::filesystem::remove(entry, entry_error);
  }
}

LRESULT take_shot(uint64_t number) {
  if (screen_surface() == nullptr) return 0;
  flush();
  std::filesystem::path path = shot_path(number);
  bool written = write_screen_png(path);
  LogLine("display.shot").add("path", path.string()).add("written", written).write();
  return written ? 1 : 0;
}

}  // namespace

std::filesystem::path shots_folder() { return device_run_folder() / "shots"; }

std::filesystem::path shot_path(uint64_t number) {
  char name[40];
  std::snprintf(name, sizeof name, "shot-%016llx.png", static_cast<unsigned long long>(number));
  return shots_folder() / name;
}

bool write_screen_png(const std::filesystem::path& path) {
  gdi::Surface* surface = screen_surface();
  if (surface == nullptr || surface->width() <= 0 || surface->height() <= 0) return false;
  const int width = surface->width();
  const int height = surface->height();
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = pixels.data() + static_cast<size_t>(y) * width * 3;
    const uint32_t* source = surface->row(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(source[x] >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(source[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(source[x]);
    }
  }
  return write_png(path, width, height, 3, pixels, 0600);
}

LRESULT handle_display_request(uint32_t request, uint64_t wparam, int64_t lparam) {
  switch (static_cast<DisplayRequest>(request)) {
    case DisplayRequest::Shot: {
      // The file goes into the shots folder only, by a number: a peer names no path.
      std::error_code error;
      std::filesystem::create_directories(shots_folder(), error);
      ::chmod(shots_folder().c_str(), 0700);
      remove_stale_shots();
      return take_shot(wparam);
    }
    case DisplayRequest::Key:
      if (key_name(static_cast<WPARAM>(wparam)) == nullptr) return 0;
      key_event(static_cast<WPARAM>(wparam), lparam != 0, false);
      return 1;
    case DisplayRequest::Text:
      if (wparam == 0 || wparam > 0xFFFF) return 0;
      char_event(static_cast<WCHAR>(wparam));
      return 1;
    case DisplayRequest::Stylus: {
      if (lparam < 0 || lparam > static_cast<int64_t>(StylusPhase::up)) return 0;
      int x = static_cast<int>(wparam & 0xFFFF);
      int y = static_cast<int>((wparam >> 16) & 0xFFFF);
      stylus_event(x, y, static_cast<StylusPhase>(lparam));
      return 1;
    }
    case DisplayRequest::ScreenSize: {
      int width = static_cast<int>(wparam & 0xFFFF);
      int height = static_cast<int>((wparam >> 16) & 0xFFFF);
      if (width <= 0 || height <= 0 || width > MaxScreenSide || height > MaxScreenSide) return 0;
      if (screen_surface() == nullptr) return 0;
      resize_screen(width, height);
      return 1;
    }
  }
  return 0;
}

}  // namespace corv::display
