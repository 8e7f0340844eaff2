// The process's screen: composing the top-level windows' pictures, the title bar and the
// menu bar, presenting what changed, and following the device's screen size.
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "base/device.h"
#include "base/device_log.h"
#include "base/graphical_session.h"
#include "corv/datetime.h"
#include "corv/locale_info.h"
#include "display/changed_pixels.h"
#include "display/screen_state.h"
#include "gdi/gdi_objects.h"
#include "gdi/raster.h"
#include "power/idle_timer.h"
#include "window/message_loop.h"
#include "window/window_system.h"

namespace corv::display {
namespace {

using window::find_window;
using window::Window;

// What shows where no window is.
constexpr uint32_t DesktopColour = 0xFFFFFF;
constexpr COLORREF BarColour = RGB(16, 40, 96);
constexpr COLORREF BarTextColour = RGB(255, 255, 255);
constexpr int BarPaddingAt96Dpi = 4;
// The title bar's clock is read this long after the minute begins, so that it reads the
// new minute.
constexpr int64_t MinutePastMs = 20;
// How long the minute may wait for a timer of the program's own, and when the host
// timer turns it when nothing else did (after the minute has begun).
constexpr auto MinuteMayWait = std::chrono::milliseconds(1000);
constexpr int64_t MinuteBackstopMs = 1500;
constexpr const char* DeviceConfigName = "device.conf";
// SystemIdleTimerReset keeps the host's screen saver away this long.
constexpr auto IdleResetHolds = std::chrono::seconds(60);

// The parts of `from` that `cut` leaves, appended to out.
void subtract(const RECT& from, const RECT& cut, std::vector<RECT>& out) {
  RECT overlap = gdi::intersection(from, cut);
  if (gdi::is_empty(overlap)) {
    out.push_back(from);
    return;
  }
  if (from.top < overlap.top) out.push_back(RECT{from.left, from.top, from.right, overlap.top});
  if (overlap.bottom < from.bottom) {
    out.push_back(RECT{from.left, overlap.bottom, from.right, from.bottom});
  }
  if (from.left < overlap.left) {
    out.push_back(RECT{from.left, overlap.top, overlap.left, overlap.bottom});
  }
  if (overlap.right < from.right) {
    out.push_back(RECT{overlap.right, overlap.top, from.right, overlap.bottom});
  }
}

// The parts of a screen rectangle that windows may show: inside the screen, not under
// the bars.
std::vector<RECT> window_zone(const ScreenState& state, const RECT& screen_rect) {
  RECT inside = gdi::intersection(screen_rect, RECT{0, 0, state.layout.width, state.layout.height});
  if (gdi::is_empty(inside)) return {};
  std::vector<RECT> pieces = subtract_all({inside}, state.layout.title_bar());
  return subtract_all(pieces, state.layout.menu_bar());
}

// This process's visible top-level windows, front to back.
std::vector<Window*> visible_top_levels() {
  std::vector<Window*> windows;
  for (HWND handle : window::window_table().top_level) {
    Window* window = find_window(handle);
    if (window != nullptr && !window->destroying && (window->style & WS_VISIBLE) != 0) {
      windows.push_back(window);
    }
  }
  return windows;
}

// Copies a piece (screen coordinates) of a top-level window's picture onto the screen.
void copy_piece(ScreenState& state, const Window& window, gdi::Surface& picture,
                const RECT& piece) {
  RECT picture_on_screen =
      gdi::offset(RECT{0, 0, picture.width(), picture.height()}, window.rect.left, window.rect.top);
  RECT part = gdi::intersection(gdi::intersection(piece, picture_on_screen), window.rect);
  if (gdi::is_empty(part)) return;
  // Only the pixels that differ go to the host: a cell drawn again the same is not sent.
  for (const RECT& changed :
       copy_changed_pixels(*state.surface, part, picture, part.left - window.rect.left,
                           part.top - window.rect.top)) {
    state.surface->add_damage(changed);
  }
}

// A rectangle (picture coordinates) a top-level window drew: the parts no window in front
// of it covers go to the screen.
void compose_window_damage(ScreenState& state, const Window& window, gdi::Surface& picture,
                           const RECT& drawn) {
  std::vector<RECT> pieces =
      window_zone(state, gdi::offset(drawn, window.rect.left, window.rect.top));
  for (HWND handle : window::window_table().top_level) {
    if (pieces.empty() || handle == window.handle) break;
    Window* front = find_window(handle);
    if (front == nullptr || front->destroying || (front->style & WS_VISIBLE) == 0) continue;
    pieces = subtract_all(pieces, front->rect);
  }
  for (const RECT& piece : pieces) copy_piece(state, window, picture, piece);
}

// The frontmost visible top-level window; null for none. Asked at every flush, so it
// makes no list.
const Window* front_window() {
  for (HWND handle : window::window_table().top_level) {
    const Window* window = find_window(handle);
    if (window != nullptr && !window->destroying && (window->style & WS_VISIBLE) != 0) {
      return window;
    }
  }
  return nullptr;
}

std::u16string front_title(HWND* front) {
  const Window* window = front_window();
  *front = window != nullptr ? window->handle : nullptr;
  return window != nullptr ? window->title : std::u16string();
}

HFONT title_font(ScreenState& state) {
  if (state.title_font == nullptr) {
    LOGFONTW description{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof description, &description);
    description.lfWeight = FW_BOLD;
    state.title_font = CreateFontIndirectW(&description);
  }
  return state.title_font != nullptr ? state.title_font
                                     : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

HBRUSH bar_brush() {
  static HBRUSH brush = CreateSolidBrush(BarColour);
  return brush;
}

// The time's place at the right of the title bar, in the bar's coordinates.
RECT title_time_rect(HDC context, const ScreenState& state, int padding) {
  SIZE time_size{0, 0};
  GetTextExtentPoint32W(context, state.time_shown.c_str(),
                        static_cast<int>(state.time_shown.size()), &time_size);
  const ScreenLayout& layout = state.layout;
  return RECT{layout.width - padding - time_size.cx, 0, layout.width - padding,
              layout.title_height};
}

// The title bar whole, or when only the time changed and it takes the same width, the part
// right of the title (the time and the padding around it), which is all that changes: a
// new minute then sends the host a time, not a bar.
void draw_title_bar(ScreenState& state, bool time_only) {
  const ScreenLayout& layout = state.layout;
  HDC context = gdi::create_surface_dc(state.surface.get(), layout.title_bar());
  HGDIOBJ previous_font = SelectObject(context, title_font(state));
  SetTextColor(context, BarTextColour);
  SetBkMode(context, TRANSPARENT);
  int padding = scaled(BarPaddingAt96Dpi, device_config().dots_per_inch);
  const RECT time_rect = title_time_rect(context, state, padding);
  const int time_width = time_rect.right - time_rect.left;
  if (time_only && time_width == state.title_time_width) {
    RECT right_of_title{time_rect.left - padding, 0, layout.width, layout.title_height};
    FillRect(context, &right_of_title, bar_brush());
  } else {
    RECT bar{0, 0, layout.width, layout.title_height};
    FillRect(context, &bar, bar_brush());
    RECT title_rect{padding, 0, time_rect.left - padding, layout.title_height};
    DrawTextW(context, state.title_shown.c_str(), -1, &title_rect,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  RECT time_box = time_rect;
  DrawTextW(context, state.time_shown.c_str(), -1, &time_box,
            DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  state.title_time_width = time_width;
  SelectObject(context, previous_font);
  DeleteDC(context);
}

void draw_menu_bar(ScreenState& state) {
  const ScreenLayout& layout = state.layout;
  HDC context = gdi::create_surface_dc(state.surface.get(), layout.menu_bar());
  RECT bar{0, 0, layout.width, layout.menu_height};
  FillRect(context, &bar, bar_brush());
  auto client = state.menu_bars.find(state.menu_bar_owner);
  if (client != state.menu_bars.end() && client->second.paint) client->second.paint(context, bar);
  DeleteDC(context);
}

std::u16string current_time_text() {
  WCHAR text[32] = {};
  if (GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, text, 32) <= 0) {
    return {};
  }
  return text;
}

// Bars show the front window's title, the time and the front window's soft keys; each is
// drawn again only when what it shows changed.
void refresh_bars(ScreenState& state) {
  const Window* front_shown = front_window();
  HWND front = front_shown != nullptr ? front_shown->handle : nullptr;
  static const std::u16string no_title;
  const std::u16string& title = front_shown != nullptr ? front_shown->title : no_title;
  bool time_changed = false;
  if (state.time_stale) {
    state.time_stale = false;
    std::u16string time = current_time_text();
    if (time != state.time_shown) {
      state.time_shown = time;
      time_changed = true;
    }
  }
  if (title != state.title_shown) {
    state.title_shown = title;
    state.title_dirty = true;
  }
  if (state.title_dirty || time_changed) {
    draw_title_bar(state, !state.title_dirty);
    state.title_dirty = false;
  }
  if (front != state.menu_bar_owner) {
    state.menu_bar_owner = front;
    state.menu_bar_dirty = true;
  }
  if (state.menu_bar_dirty) {
    state.menu_bar_dirty = false;
    draw_menu_bar(state);
  }
}

// ---- Timers of the screen: one wake-up a minute for the title bar's clock, and one when
// the idle timer's last reset runs out. Neither passes through the message queue.

void arm_timer(int timer, std::chrono::milliseconds after) {
  itimerspec when{};
  auto milliseconds = std::max<int64_t>(after.count(), 1);
  when.it_value.tv_sec = static_cast<time_t>(milliseconds / 1000);
  when.it_value.tv_nsec = static_cast<long>((milliseconds % 1000) * 1000000);
  ::timerfd_settime(timer, 0, &when, nullptr);
}

void drain_timer(int timer) {
  uint64_t expirations = 0;
  while (::read(timer, &expirations, sizeof expirations) == sizeof expirations) {
  }
}

// The title bar's clock changes when the device clock's minute does, just after the
// instant the device clock (host UTC plus its offset, in its zone) reaches the next minute.
// That wake-up may wait up to a second for a timer of the program's own (a clock face's
// ticking), so that both change on one wake-up. The timerfd on the host's wall clock is
// armed a little later: it learns of a host clock that is set (the read fails with
// ECANCELED), and turns the minute should the loop not wait in GetMessageW meanwhile.
void arm_minute_timer(ScreenState& state) {
  itimerspec when{};
  // A pinned clock (tests, screenshots) never changes minute by itself.
  if (device_config().clock_frozen.empty()) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    timespec wall{};
    ::clock_gettime(CLOCK_REALTIME, &wall);
    int64_t left_ms = (60 - now.wSecond) * 1000 - now.wMilliseconds + MinutePastMs;
    window::arm_deadline(state.minute_deadline,
                         window::Clock::now() + std::chrono::milliseconds(left_ms),
                         MinuteMayWait);
    int64_t at_ns = wall.tv_nsec + (left_ms + MinuteBackstopMs) * 1000000;
    when.it_value.tv_sec = wall.tv_sec + static_cast<time_t>(at_ns / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(at_ns % 1000000000);
  } else {
    window::disarm_deadline(state.minute_deadline);
  }
  ::timerfd_settime(state.minute_timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when,
                    nullptr);
}

// The time is read again and the timers set anew: at the minute, when the host clock was
// set (the read fails with ECANCELED) and when the device's clock settings changed.
void clock_moved() {
  ScreenState& state = screen_state();
  drain_timer(state.minute_timer);
  state.time_stale = true;
  arm_minute_timer(state);
  flush();
}

// Watches the device folder of the screen for a new device.conf (it is replaced whole,
// by rename); a test's next device moves the watch.
void watch_device_clock(ScreenState& state) {
  if (state.clock_watch < 0) return;
  if (state.clock_watch_folder >= 0)
    ::inotify_rm_watch(state.clock_watch, state.clock_watch_folder);
  state.clock_watch_folder = ::inotify_add_watch(state.clock_watch, state.device.c_str(),
                                                 IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR);
}

void device_folder_changed() {
  ScreenState& state = screen_state();
  bool config_changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t length = ::read(state.clock_watch, buffer, sizeof buffer);
    if (length <= 0) break;
    for (char* at = buffer; at < buffer + length;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      if (event->len > 0 && std::string(event->name) == DeviceConfigName) config_changed = true;
    }
  }
  if (config_changed) clock_moved();
}

void start_timers(ScreenState& state) {
  if (state.minute_timer < 0) {
    state.minute_timer = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (state.minute_timer >= 0) {
      window::watch_descriptor(state.minute_timer, clock_moved);
      state.minute_deadline = window::add_deadline(clock_moved);
      arm_minute_timer(state);
    }
  }
  if (state.clock_watch < 0) {
    state.clock_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state.clock_watch >= 0) {
      window::watch_descriptor(state.clock_watch, device_folder_changed);
      watch_device_clock(state);
    }
  }
  if (state.screensaver_timer < 0) {
    state.screensaver_timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (state.screensaver_timer >= 0) {
      window::watch_descriptor(state.screensaver_timer, [] {
        drain_timer(screen_state().screensaver_timer);
        flush();
      });
    }
  }
}

// While programs keep resetting the idle timer (an alarm rings), the host's screen saver
// stays away; a minute after the last reset it may come again.
void update_screensaver(ScreenState& state) {
  if (state.backend == nullptr) return;
  auto last = last_idle_timer_reset();
  auto now = std::chrono::steady_clock::now();
  bool inhibit = last.has_value() && now - *last < IdleResetHolds;
  if (inhibit != state.screensaver_inhibited) {
    state.screensaver_inhibited = inhibit;
    state.backend->inhibit_screensaver(inhibit);
    LogLine("display.screensaver").add("inhibited", inhibit).write();
  }
  if (inhibit && state.screensaver_timer >= 0) {
    arm_timer(state.screensaver_timer,
              std::chrono::ceil<std::chrono::milliseconds>(*last + IdleResetHolds - now));
  }
}

}  // namespace

std::vector<RECT> subtract_all(const std::vector<RECT>& pieces, const RECT& cut) {
  std::vector<RECT> left;
  for (const RECT& piece : pieces) subtract(piece, cut, left);
  return left;
}

ScreenLayout layout_for(int width, int height, int dots_per_inch) {
  ScreenLayout layout;
  layout.width = std::max(width, 1);
  layout.height = std::max(height, 1);
  int bar = scaled(BarHeightAt96Dpi, dots_per_inch > 0 ? dots_per_inch : 96);
  // Bars never take more than the screen has.
  bar = std::clamp(bar, 0, layout.height / 3);
  layout.title_height = bar;
  layout.menu_height = bar;
  return layout;
}

ScreenLayout current_layout() {
  ScreenState& state = screen_state();
  if (state.surface != nullptr && state.device == device_folder()) return state.layout;
  DeviceConfig config = device_config();
  return layout_for(config.screen_width, config.screen_height, config.dots_per_inch);
}

ScreenState& screen_state() {
  static ScreenState* state = new ScreenState;
  return *state;
}

ScreenState& ensure_screen() {
  ScreenState& state = screen_state();
  std::filesystem::path device = device_folder();
  if (state.surface != nullptr && state.device == device) return state;
  DeviceConfig config = device_config();
  state.device = device;
  state.layout = layout_for(config.screen_width, config.screen_height, config.dots_per_inch);
  if (state.surface == nullptr) {
    state.surface = std::make_unique<gdi::Surface>(state.layout.width, state.layout.height);
  } else {
    state.surface->resize(state.layout.width, state.layout.height);
    if (state.backend != nullptr) state.backend->resize(state.layout.width, state.layout.height);
  }
  state.title_dirty = state.menu_bar_dirty = state.time_stale = true;
  watch_device_clock(state);
  if (state.minute_timer >= 0) arm_minute_timer(state);
  gdi::fill(state.surface->view(), RECT{0, 0, state.layout.width, state.layout.height},
            DesktopColour);
  state.surface->add_damage(RECT{0, 0, state.layout.width, state.layout.height});
  ensure_hooks();
  return state;
}

gdi::Surface* picture_of(HWND top_level, bool make) {
  ScreenState& state = screen_state();
  Window* window = find_window(top_level);
  if (window == nullptr) return nullptr;
  auto found = state.pictures.find(window->handle);
  if (found != state.pictures.end()) return found->second.get();
  if (!make) return nullptr;
  int width = std::clamp<int>(window->rect.right - window->rect.left, 0, gdi::MaxBitmapSide);
  int height = std::clamp<int>(window->rect.bottom - window->rect.top, 0, gdi::MaxBitmapSide);
  auto picture = std::make_unique<gdi::Surface>(width, height);
  picture->set_damage_callback([](const RECT&) { screen_state().pictures_damaged = true; });
  gdi::Surface* made = picture.get();
  state.pictures[window->handle] = std::move(picture);
  return made;
}

void compose_area(const RECT& screen_rect) {
  ScreenState& state = screen_state();
  if (state.surface == nullptr) return;
  std::vector<RECT> pieces = window_zone(state, screen_rect);
  for (const RECT& piece : pieces) {
    gdi::fill(state.surface->view(), piece, DesktopColour);
    state.surface->add_damage(piece);
  }
  std::vector<Window*> windows = visible_top_levels();
  for (auto at = windows.rbegin(); at != windows.rend(); ++at) {
    gdi::Surface* picture = picture_of((*at)->handle, false);
    if (picture == nullptr) continue;
    // What it drew meanwhile is on its way anyway.
    for (const RECT& piece : pieces) copy_piece(state, **at, *picture, piece);
  }
}

void flush() {
  ScreenState& state = screen_state();
  if (state.surface == nullptr) return;
  if (state.backend_wanted && state.backend == nullptr) ensure_backend();
  refresh_bars(state);
  if (state.pictures_damaged) {
    state.pictures_damaged = false;
    for (auto& [handle, picture] : state.pictures) {
      if (!picture->has_damage()) continue;
      std::vector<RECT> drawn = picture->take_damage();
      Window* window = find_window(handle);
      if (window == nullptr || window->destroying || (window->style & WS_VISIBLE) == 0) continue;
      for (const RECT& rect : drawn) compose_window_damage(state, *window, *picture, rect);
    }
  }
  if (state.surface->has_damage()) {
    std::vector<RECT> rectangles = state.surface->take_damage();
    if (state.backend != nullptr) {
      state.backend->present(*state.surface, rectangles);
      state.stats.presents++;
      state.stats.rectangles += rectangles.size();
      state.stats.last = rectangles;
    }
  }
  update_screensaver(state);
}

void want_backend() { ensure_screen().backend_wanted = true; }

void ensure_backend() {
  ScreenState& state = ensure_screen();
  if (state.backend != nullptr) return;
  DeviceConfig config = device_config();
  if (display_wanted()) {
    HWND front = nullptr;
    state.backend = make_sdl_backend(*state.surface, config.scale, front_title(&front));
    // The service starts later programs into the session that last showed a window.
    if (state.backend != nullptr) record_graphical_session();
  }
  if (state.backend == nullptr) state.backend = make_headless_backend();
  LogLine("display.open")
      .add("backend", state.backend->name())
      .add("width", state.layout.width)
      .add("height", state.layout.height)
      .add("scale", config.scale)
      .write();
  start_timers(state);
  if (state.cursor != HostCursor::ordinary) state.backend->show_cursor(state.cursor);
  // The first present shows the whole screen.
  state.surface->add_damage(RECT{0, 0, state.layout.width, state.layout.height});
}

void present_now() { flush(); }

const PresentStats& present_stats() { return screen_state().stats; }
void reset_present_stats() { screen_state().stats = PresentStats{}; }

gdi::Surface* screen_surface() { return screen_state().surface.get(); }

std::string backend_name() {
  ScreenState& state = screen_state();
  return state.backend != nullptr ? state.backend->name() : "";
}

void window_brought_forward(HWND window) {
  ScreenState& state = screen_state();
  Window* known = find_window(window);
  LogLine("display.raise")
      .add("title", known != nullptr ? known->title : std::u16string())
      .add("backend", state.backend != nullptr ? state.backend->name() : "none")
      .write();
  if (state.backend != nullptr) state.backend->raise();
}

void show_host_cursor(HostCursor cursor) {
  ScreenState& state = screen_state();
  state.cursor = cursor;
  if (state.backend != nullptr) state.backend->show_cursor(cursor);
}

SIZE host_window_size() {
  ScreenState& state = screen_state();
  return state.backend != nullptr ? state.backend->host_size() : SIZE{0, 0};
}

void resize_screen(int width, int height) {
  ScreenState& state = ensure_screen();
  ScreenLayout before = state.layout;
  state.layout = layout_for(width, height, device_config().dots_per_inch);
  const ScreenLayout& after = state.layout;
  state.surface->resize(after.width, after.height);
  if (state.backend != nullptr) state.backend->resize(after.width, after.height);
  state.title_dirty = state.menu_bar_dirty = true;
  LogLine("display.resize").add("width", after.width).add("height", after.height).write();

  // Top-level windows that reached the screen's right edge or the menu bar keep reaching
  // them (the platform resizes full-screen windows on a rotation); each resize sends its
  // WM_SIZE.
  std::vector<HWND> windows = window::window_table().top_level;
  for (HWND handle : windows) {
    Window* window = find_window(handle);
    if (window == nullptr) continue;
    RECT rect = window->rect;
    if (rect.right == before.width) rect.right = after.width;
    if (rect.bottom == before.height - before.menu_height) {
      rect.bottom = after.height - after.menu_height;
    } else if (rect.bottom == before.height) {
      rect.bottom = after.height;
    }
    SetWindowPos(handle, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  compose_area(RECT{0, 0, after.width, after.height});
  InvalidateRect(nullptr, nullptr, TRUE);
  for (HWND handle : windows) {
    if (find_window(handle) != nullptr)
      SendMessageW(handle, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
  }
  flush();
}

void set_menu_bar(HWND top_level, MenuBarClient client) {
  ensure_hooks();
  ScreenState& state = screen_state();
  state.menu_bars[window::masked(top_level)] = std::move(client);
  state.menu_bar_dirty = true;
}

void remove_menu_bar(HWND top_level) {
  ScreenState& state = screen_state();
  if (state.menu_bars.erase(window::masked(top_level)) > 0) state.menu_bar_dirty = true;
}

void redraw_menu_bar() { screen_state().menu_bar_dirty = true; }

COLORREF menu_bar_colour() { return BarColour; }

}  // namespace corv::display
