// What other processes of the device may ask of this process's screen (the device
// command's shot, key, tap and screen verbs), and the PNG screenshots.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "base/device.h"
#include "base/device_log.h"
#include "display/screen_state.h"
#include "window/window_protocol.h"

namespace corv::display {
namespace {

using window_protocol::DisplayRequest;

// Screens larger than this are no device's.
constexpr int MaxScreenSide = 4096;

// libpng reports errors by longjmp: nothing with a destructor may live in this frame
// between setjmp and the end.
bool write_png_rows(FILE* file, int width, int height, std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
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
  std::vector<png_byte> pixels(static_cast<size_t>(width) * height * 3);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    png_bytep row = pixels.data() + static_cast<size_t>(y) * width * 3;
    rows[static_cast<size_t>(y)] = row;
    const uint32_t* source = surface->row(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<png_byte>(source[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(source[x]);
    }
  }
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  FILE* file = ::fdopen(descriptor, "wb");
  if (file == nullptr) {
    ::close(descriptor);
    ::unlink(path.c_str());
    return false;
  }
  bool written = write_png_rows(file, width, height, rows);
  written = std::fclose(file) == 0 && written;
  if (!written) ::unlink(path.c_str());
  return written;
}

LRESULT handle_display_request(uint32_t request, uint64_t wparam, int64_t lparam) {
  switch (static_cast<DisplayRequest>(request)) {
    case DisplayRequest::Shot: {
      // The file goes into the shots folder only, by a number: a peer names no path.
      std::error_code error;
      std::filesystem::create_directories(shots_folder(), error);
      ::chmod(shots_folder().c_str(), 0700);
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
