// The state of the process's screen, shared by the display's files (screen.cpp composes
// and presents, painting.cpp keeps what windows must paint, input.cpp routes input).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/backend.h"
#include "display/screen.h"
#include "gdi/surface.h"

namespace corv::display {

struct ScreenState {
  std::filesystem::path device;  // the device folder it was made for
  ScreenLayout layout;
  std::unique_ptr<gdi::Surface> surface;  // null until something needs the screen
  std::unique_ptr<Backend> backend;       // null until the first present after want_backend
  bool backend_wanted = false;            // a top-level window was shown
  // Each top-level window's picture, its window's size; its children draw into it.
  std::map<HWND, std::unique_ptr<gdi::Surface>> pictures;
  bool pictures_damaged = false;  // some picture has damage not yet composed
  std::map<HWND, MenuBarClient> menu_bars;
  HWND menu_bar_owner = nullptr;  // whose bar is shown
  bool menu_bar_dirty = true;
  std::u16string title_shown;  // the title and time the title bar shows
  std::u16string time_shown;
  bool title_dirty = true;    // the whole bar must be drawn again
  int title_time_width = -1;  // the width the time took when the bar was last drawn
  bool time_stale = true;     // the minute changed since the time was read
  HFONT title_font = nullptr;
  // The next minute of the device clock, for the title bar's clock: a deadline of the
  // message loop, and behind it a timerfd on the wall clock, which a host clock that is set
  // cancels (and the time is read again).
  int minute_timer = -1;
  int minute_deadline = 0;
  // inotify on the device folder: device.conf replaced, perhaps with another clock offset
  // or zone (`corv time set`, `corv tz set`, SetLocalTime in another program).
  int clock_watch = -1;
  int clock_watch_folder = -1;  // the watch of the device folder in clock_watch
  int screensaver_timer = -1;   // timerfd: when the idle timer's last reset runs out
  bool screensaver_inhibited = false;
  HostCursor cursor = HostCursor::ordinary;  // what SetCursor last asked the host to show
  PresentStats stats;
};

ScreenState& screen_state();
// Makes the screen's surface (device.conf's size) when missing; a new device (a test's
// next one) starts afresh.
ScreenState& ensure_screen();
// A top-level window's picture, made (its window's size) when make is set.
gdi::Surface* picture_of(HWND top_level, bool make);
// Composes a rectangle of the screen again from the pictures of the visible top-level
// windows, back to front, and the bars.
void compose_area(const RECT& screen_rect);
// Composes the pictures' damage and presents the screen's (the paint source calls it when
// nothing is left to paint).
void flush();
// A top-level window was shown: the next flush opens the backend. Opening the host's
// window (SDL video: about 20 ms) waits for the first present, so a program that has work
// to do before its first message loop (the beep of an alarm that wakes it) is not held up.
void want_backend();
// The backend, opened on first use.
void ensure_backend();

// The parts of each piece that cut leaves.
std::vector<RECT> subtract_all(const std::vector<RECT>& pieces, const RECT& cut);
// Answers another process's screen request (window_protocol.h DisplayRequest).
LRESULT handle_display_request(uint32_t request, uint64_t wparam, int64_t lparam);

// painting.cpp
// Adds to what a window must paint (client coordinates), with its children under it
// unless WS_CLIPCHILDREN.
void invalidate(HWND window, const RECT* rect, bool erase);
// Invalidates, with erasing, what the visible top-level windows behind `front` (all of
// them when null) show of a screen rectangle.
void invalidate_screen_area(const RECT& screen_rect, HWND front);
// A window's rectangle in its top-level window's client coordinates, and the part of it
// its ancestors leave visible.
RECT rect_in_root(const window::Window& window, RECT* visible);
// A window's client area in screen coordinates.
RECT screen_rect_of(const window::Window& window);

// input.cpp
void forget_input_window(HWND window);

}  // namespace corv::display
