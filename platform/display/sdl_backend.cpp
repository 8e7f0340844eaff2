// The SDL backend: one host window of the screen's size times the device's scale,
// software-drawn, updated only where the screen changed. The host window is "corvane" to
// the desktop (WM_CLASS, application id) and carries the clock's icon. F11 (or
// fullscreen = 1) makes it fullscreen; the screen then takes the largest whole factor that
// fits, centred on black (host_scaling.h), as it does in a window the user resized.
//
// SDL would create an OpenGL context behind the window surface (about 86 MB and 31
// threads, and then draw in software anyway) unless SDL_FRAMEBUFFER_ACCELERATION is 0
// before the first window. SDL's signal handlers stay off (`corv stop` ends programs with
// SIGTERM), and SDL may not keep the screen saver away by itself: only a recent
// SystemIdleTimerReset does.
//
// Input wakes the message loop through the X connection's descriptor (SDL has none of its
// own), watched beside the loop's others: an idle program does not poll. Under Wayland SDL
// 2 offers no descriptor; there the events are fetched every 100 ms instead. Presenting
// makes SDL read what the X server sent meanwhile, so the events are taken right after
// each present, and the loop is woken when that delivered any.
#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/device.h"
#include "base/device_log.h"
#include "base/unicode.h"
#include "display/backend.h"
#include "display/host_icon.h"
#include "display/host_scaling.h"
#include "display/screen.h"
#include "display/x11_fullscreen.h"
#include "display/x11_presenter.h"
#include "gdi/surface.h"
#include "window/message_loop.h"
#include "window/window_system.h"

namespace corv::display {
namespace {

constexpr long FallbackEventPeriodNanoseconds = 100'000'000;
// Host pixels drawn and sent at a time through the X presenter (64 KiB, which the
// program keeps for its life): a blinking colon or a digit goes out in one request, a
// whole scaled screen in a score of them.
constexpr int StripPixels = 16 * 1024;

WPARAM key_of(SDL_Keycode symbol) {
  switch (symbol) {
    case SDLK_F1:
      return VK_F1;
    case SDLK_F2:
      return VK_F2;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_UP:
      return VK_UP;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_RIGHT:
      return VK_RIGHT;
    default:
      return 0;
  }
}

// The host window's close button: the program's own windows are asked to close.
void close_program() {
  std::vector<HWND> windows = window::window_table().top_level;
  for (HWND handle : windows) {
    window::Window* known = window::find_window(handle);
    if (known != nullptr && known->owner == nullptr) PostMessageW(handle, WM_CLOSE, 0, 0);
  }
}

// The name the desktop knows the host window by, and its launcher's desktop entry.
constexpr const char* HostWindowClass = "corvane";

class SdlBackend : public Backend {
 public:
  SdlBackend(SDL_Window* window, int scale, double brightness, const gdi::Surface& screen)
      : window_(window),
        window_scale_(scale),
        brightness_(brightness_table(brightness)),
        dimmed_(brightness < 1.0),
        screen_(&screen) {}

  ~SdlBackend() override {
    presenter_.reset();
    if (busy_cursor_ != nullptr) {
      SDL_SetCursor(SDL_GetDefaultCursor());
      SDL_FreeCursor(busy_cursor_);
    }
    if (input_descriptor_ >= 0) window::unwatch_descriptor(input_descriptor_);
    if (fallback_timer_ >= 0) ::close(fallback_timer_);
    if (wake_ >= 0) {
      window::unwatch_descriptor(wake_);
      ::close(wake_);
    }
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  const char* name() const override { return "sdl"; }

  void choose_presenter() { presenter_ = X11Presenter::open(window_); }

  void watch_input() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
      input_descriptor_ = ConnectionNumber(info.info.x11.display);
    } else {
      fallback_timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
      itimerspec period{};
      period.it_interval.tv_nsec = FallbackEventPeriodNanoseconds;
      period.it_value.tv_nsec = FallbackEventPeriodNanoseconds;
      ::timerfd_settime(fallback_timer_, 0, &period, nullptr);
      input_descriptor_ = fallback_timer_;
      LogLine("display.input").add("wait", "periodic, no display descriptor").write();
    }
    if (input_descriptor_ >= 0) {
      window::watch_descriptor(input_descriptor_, [this] {
        if (fallback_timer_ >= 0) {
          uint64_t expirations = 0;
          while (::read(fallback_timer_, &expirations, sizeof expirations) > 0) {
          }
        }
        pump_events();
      });
    }
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ >= 0) {
      window::watch_descriptor(wake_, [this] {
        uint64_t count = 0;
        while (::read(wake_, &count, sizeof count) > 0) {
        }
      });
    }
  }

  void present(const gdi::Surface& surface, const std::vector<RECT>& rectangles) override {
    screen_ = &surface;
    if (presenter_ != nullptr && !present_in_strips(surface, rectangles)) presenter_.reset();
    if (presenter_ == nullptr) present_on_window_surface(surface, rectangles);
    // Presenting may have read what the server sent meanwhile; the descriptor will not tell.
    if (input_may_wait() && take_events() && wake_ >= 0) {
      uint64_t one = 1;
      (void)::write(wake_, &one, sizeof one);
    }
  }

  void resize(int width, int height) override {
    if (!fullscreen()) SDL_SetWindowSize(window_, width * window_scale_, height * window_scale_);
  }

  // F11: fullscreen on the host's screen, or back to the window.
  void toggle_fullscreen() {
    bool to_fullscreen = !fullscreen();
    SDL_SetWindowFullscreen(window_, to_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    bool by_itself = x11_fill_screen_without_window_manager(window_, to_fullscreen,
                                                            screen_->width() * window_scale_,
                                                            screen_->height() * window_scale_);
    LogLine("display.fullscreen")
        .add("on", to_fullscreen)
        .add("window_manager", !by_itself)
        .write();
    present_whole();
  }

  void inhibit_screensaver(bool inhibit) override {
    keeping_screen_on_ = inhibit;
    if (inhibit) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }

  void raise() override {
    SDL_RaiseWindow(window_);
    SDL_FlashWindow(window_, SDL_FLASH_UNTIL_FOCUSED);
  }

  // SDL defines the cursor on the X window and flushes, so it shows while the program
  // works without running its loop.
  void show_cursor(HostCursor cursor) override {
    if (cursor == HostCursor::busy) {
      if (busy_cursor_ == nullptr) busy_cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
      if (busy_cursor_ != nullptr) SDL_SetCursor(busy_cursor_);
    } else {
      SDL_SetCursor(SDL_GetDefaultCursor());
    }
  }

  void pump_events() override { take_events(); }

  void set_icon() {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(HostIconPixels), HostIconSide, HostIconSide, 32, HostIconSide * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  SIZE host_size() const override {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return SIZE{width, height};
  }

 private:
  bool fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }

  // Where the screen goes in a host frame of the given size; true when that changed since
  // the last frame (or the frame is a new one), so everything must be drawn again.
  bool place(const gdi::Surface& surface, SIZE frame_size, const void* frame) {
    HostPlacement placement = place_in_host(frame_size, SIZE{surface.width(), surface.height()});
    bool changed = frame != placed_on_ || frame_size.cx != placed_size_.cx ||
                   frame_size.cy != placed_size_.cy || placement.factor != placement_.factor ||
                   placement.left != placement_.left || placement.top != placement_.top;
    placement_ = placement;
    placed_on_ = frame;
    placed_size_ = frame_size;
    return changed;
  }

  // The part of a damaged rectangle (device pixels) that the frame shows.
  RECT fitted_to_frame(const gdi::Surface& surface, const RECT& rect) const {
    const int factor = placement_.factor;
    return gdi::intersection(
        rect, RECT{0, 0, std::min(surface.width(), (placed_size_.cx - placement_.left) / factor),
                   std::min(surface.height(), (placed_size_.cy - placement_.top) / factor)});
  }

  // Draws the rectangles into the X presenter's strip, a band of rows at a time, each
  // band sent as it is drawn. False when no strip can be made.
  bool present_in_strips(const gdi::Surface& surface, const std::vector<RECT>& rectangles) {
    const SIZE host = host_size();
    if (host.cx <= 0 || host.cy <= 0) return true;
    const bool whole = place(surface, host, presenter_.get());
    const int factor = placement_.factor;
    std::vector<RECT> drawn = rectangles;
    if (whole) {
      // A new factor or frame: black around the screen, and the whole screen again.
      const int rows = std::max(1, StripPixels / host.cx);
      SDL_Surface* strip = presenter_->strip(host.cx, rows);
      if (strip == nullptr) return false;
      SDL_FillRect(strip, nullptr, SDL_MapRGB(strip->format, 0, 0, 0));
      for (int top = 0; top < host.cy; top += rows) {
        presenter_->put(0, top, host.cx, std::min(rows, host.cy - top));
      }
      drawn = {RECT{0, 0, surface.width(), surface.height()}};
    }
    for (const RECT& rect : drawn) {
      RECT fitted = fitted_to_frame(surface, rect);
      if (gdi::is_empty(fitted)) continue;
      const int width = (fitted.right - fitted.left) * factor;
      // Whole device rows to a band, at least one however wide.
      const int band_rows = std::max(1, StripPixels / (width * factor));
      for (int top = fitted.top; top < fitted.bottom; top += band_rows) {
        RECT band{fitted.left, top, fitted.right, std::min(top + band_rows, fitted.bottom)};
        const int rows = (band.bottom - band.top) * factor;
        SDL_Surface* strip = presenter_->strip(width, rows);
        if (strip == nullptr) return false;
        copy_scaled(surface, *strip, band, 0, 0);
        presenter_->put(placement_.left + band.left * factor, placement_.top + band.top * factor,
                        width, rows);
      }
    }
    presenter_->flush();
    return true;
  }

  // SDL's window surface (Wayland, odd visuals): drawn whole, then updated where it
  // changed.
  void present_on_window_surface(const gdi::Surface& surface, const std::vector<RECT>& rectangles) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr) return;
    std::vector<SDL_Rect> scaled;
    scaled.reserve(rectangles.size() + 1);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    std::vector<RECT> drawn = rectangles;
    if (place(surface, SIZE{target->w, target->h}, target)) {
      SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
      scaled.push_back(SDL_Rect{0, 0, target->w, target->h});
      drawn = {RECT{0, 0, surface.width(), surface.height()}};
    }
    const int factor = placement_.factor;
    for (const RECT& rect : drawn) {
      RECT fitted = fitted_to_frame(surface, rect);
      if (gdi::is_empty(fitted)) continue;
      const int left = placement_.left + fitted.left * factor;
      const int top = placement_.top + fitted.top * factor;
      copy_scaled(surface, *target, fitted, left, top);
      scaled.push_back(SDL_Rect{left, top, (fitted.right - fitted.left) * factor,
                                (fitted.bottom - fitted.top) * factor});
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (!scaled.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, scaled.data(), static_cast<int>(scaled.size()));
    }
  }

  // A host point in device pixels, the nearest pixel of the screen; false when it lies
  // outside the screen (on the black around it).
  bool to_device(int x, int y, int* device_x, int* device_y) const {
    if (screen_ == nullptr) return false;
    int column = (x - placement_.left) / placement_.factor;
    int row = (y - placement_.top) / placement_.factor;
    bool inside = x >= placement_.left && y >= placement_.top && column < screen_->width() &&
                  row < screen_->height();
    *device_x = std::clamp(column, 0, std::max(screen_->width() - 1, 0));
    *device_y = std::clamp(row, 0, std::max(screen_->height() - 1, 0));
    return inside;
  }

  // A device pixel as presented: dimmed when the brightness is below 1.
  uint32_t presented(uint32_t xrgb) const {
    if (!dimmed_) return xrgb;
    return (uint32_t{brightness_[(xrgb >> 16) & 0xFF]} << 16) |
           (uint32_t{brightness_[(xrgb >> 8) & 0xFF]} << 8) | brightness_[xrgb & 0xFF];
  }

  // Whether input may wait unseen after a present. SDL's window surface reads the
  // server's answers, and while the screen saver is kept away SDL's event pump is what
  // resets it: both pump after every present. The X presenter only writes, and Xlib tells
  // without pumping SDL whether it read anything meanwhile.
  bool input_may_wait() const {
    if (presenter_ == nullptr || keeping_screen_on_) return true;
    return presenter_->events_waiting() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // True when it delivered input.
  bool take_events() {
    if (taking_events_) return false;
    taking_events_ = true;
    bool delivered = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) delivered = handle(event) || delivered;
    taking_events_ = false;
    return delivered;
  }

  // Nearest-neighbour, a whole number of host pixels per device pixel; the rectangle's
  // top-left device pixel goes to host pixel (left, top) of the target.
  void copy_scaled(const gdi::Surface& surface, SDL_Surface& target, const RECT& rect, int left,
                   int top) const {
    const SDL_PixelFormat* format = target.format;
    const bool direct = format->BytesPerPixel == 4 && format->Rmask == 0xFF0000 &&
                        format->Gmask == 0xFF00 && format->Bmask == 0xFF;
    const uint32_t alpha = format->Amask;
    const int factor = placement_.factor;
    const int width = rect.right - rect.left;
    const ptrdiff_t bytes = format->BytesPerPixel;
    auto* pixels = static_cast<uint8_t*>(target.pixels);
    for (int y = rect.top; y < rect.bottom; ++y) {
      const uint32_t* source = surface.row(y);
      uint8_t* first_row =
          pixels + static_cast<ptrdiff_t>(top + (y - rect.top) * factor) * target.pitch;
      const ptrdiff_t row_offset = static_cast<ptrdiff_t>(left) * bytes;
      if (direct) {
        auto* destination = reinterpret_cast<uint32_t*>(first_row + row_offset);
        for (int x = rect.left; x < rect.right; ++x) {
          uint32_t value = presented(source[x]) | alpha;
          for (int repeat = 0; repeat < factor; ++repeat) *destination++ = value;
        }
      } else {
        uint8_t* destination = first_row + row_offset;
        for (int x = rect.left; x < rect.right; ++x) {
          uint32_t shown = presented(source[x]);
          uint32_t value = SDL_MapRGB(format, static_cast<Uint8>(shown >> 16),
                                      static_cast<Uint8>(shown >> 8), static_cast<Uint8>(shown));
          for (int repeat = 0; repeat < factor; ++repeat, destination += bytes) {
            std::memcpy(destination, &value, static_cast<size_t>(bytes));
          }
        }
      }
      const size_t row_bytes = static_cast<size_t>(width) * factor * bytes;
      for (int repeat = 1; repeat < factor; ++repeat) {
        std::memcpy(first_row + static_cast<ptrdiff_t>(repeat) * target.pitch + row_offset,
                    first_row + row_offset, row_bytes);
      }
    }
  }

  bool handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (event.key.keysym.sym == SDLK_F11) {
          if (event.type == SDL_KEYDOWN && event.key.repeat == 0) toggle_fullscreen();
          return false;
        }
        // The host's Backspace erases in an edit as the device's own keyboard does.
        if (event.key.keysym.sym == SDLK_BACKSPACE) {
          if (event.type == SDL_KEYDOWN) char_event(u'\b');
          return event.type == SDL_KEYDOWN;
        }
        WPARAM key = key_of(event.key.keysym.sym);
        if (key == 0) return false;
        key_event(key, event.type == SDL_KEYDOWN, event.key.repeat != 0);
        return true;
      }
      case SDL_TEXTINPUT: {
        // Text typed on the host keyboard reaches the focus control as the device's
        // characters, one WM_CHAR a UTF-16 unit.
        std::u16string text = to_utf16(event.text.text);
        for (char16_t unit : text) char_event(unit);
        return !text.empty();
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int x = 0;
        int y = 0;
        if (event.button.button != SDL_BUTTON_LEFT) return false;
        // A release on the black around the screen still ends the press.
        if (!to_device(event.button.x, event.button.y, &x, &y) && event.type != SDL_MOUSEBUTTONUP) {
          return false;
        }
        stylus_event(x, y, event.type == SDL_MOUSEBUTTONDOWN ? StylusPhase::down : StylusPhase::up);
        return true;
      }
      case SDL_MOUSEMOTION:
        // The stylus has no hover: only a drag moves it.
        {
          int x = 0;
          int y = 0;
          if ((event.motion.state & SDL_BUTTON_LMASK) == 0) return false;
          if (!to_device(event.motion.x, event.motion.y, &x, &y)) return false;
          stylus_event(x, y, StylusPhase::move);
          return true;
        }
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          present_whole();
        }
        return false;
      case SDL_QUIT:
        close_program();
        return true;
      default:
        return false;
    }
  }

  // The host lost the window's pixels (or resized it): everything again.
  void present_whole() {
    if (screen_ == nullptr || presenting_whole_) return;
    presenting_whole_ = true;
    present(*screen_, {RECT{0, 0, screen_->width(), screen_->height()}});
    presenting_whole_ = false;
  }

  SDL_Window* window_;
  int window_scale_;  // the factor of the window's own size, outside fullscreen
  std::array<uint8_t, 256> brightness_;
  bool dimmed_;
  const gdi::Surface* screen_;
  HostPlacement placement_;          // where the last frame put the screen
  const void* placed_on_ = nullptr;  // and on which frame
  SIZE placed_size_{0, 0};
  int input_descriptor_ = -1;
  int fallback_timer_ = -1;
  int wake_ = -1;  // eventfd: makes the loop look at its queue again
  bool presenting_whole_ = false;
  bool taking_events_ = false;
  bool keeping_screen_on_ = false;           // the host's screen saver is held off
  SDL_Cursor* busy_cursor_ = nullptr;        // the host's busy pointer, made when first shown
  std::unique_ptr<X11Presenter> presenter_;  // null: SDL's window surface presents
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const gdi::Surface& screen, int scale,
                                          const std::u16string& title) {
  // Before the first window, or SDL quietly makes an OpenGL context.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The desktop finds the window's launcher entry by these names, which SDL otherwise takes
  // from the program file ("Corvane.exe"). SDL reads them from the environment when video
  // starts; every program of the device names its window so, so children may inherit them.
  ::setenv("SDL_VIDEO_X11_WMCLASS", HostWindowClass, 1);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", HostWindowClass, 1);
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    LogLine("display.sdl.failed").add("reason", SDL_GetError()).write();
    return nullptr;
  }
  // Names of alarms are typed on the host keyboard: text input on, with no input method
  // window of its own.
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
  SDL_StartTextInput();
  DeviceConfig config = device_config();
  SIZE size{screen.width(), screen.height()};
  if (config.scale_auto) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      scale = largest_whole_factor(SIZE{usable.w, usable.h}, size);
    }
  }
  scale = std::max(scale, 1);
  std::string caption = title.empty() ? log_program_name() : to_utf8(title);
  SDL_Window* window =
      SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       screen.width() * scale, screen.height() * scale,
                       SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE |
                           (config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (window == nullptr) {
    LogLine("display.sdl.failed").add("reason", SDL_GetError()).write();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  if (config.fullscreen) {
    x11_fill_screen_without_window_manager(window, true, screen.width() * scale,
                                           screen.height() * scale);
  }
  auto backend = std::make_unique<SdlBackend>(window, scale, config.brightness, screen);
  backend->set_icon();
  backend->choose_presenter();
  backend->watch_input();
  return backend;
}

}  // namespace corv::display
