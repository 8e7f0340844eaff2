// Where the screen's pixels go: an SDL window on the host's display, or nowhere (headless).
//
// The backend is opened at the first present after the process shows its first top-level
// window (when its message loop runs out of work, or before it sleeps). With a display
// (DISPLAY or WAYLAND_DISPLAY set, neither device.conf's headless = 1 nor CORV_HEADLESS=1)
// it is SDL; when SDL video cannot
// start, or without a display, it is the headless one, which uses no SDL video at all:
// SDL's offscreen and dummy drivers poll every millisecond.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corv/gdi.h"
#include "corv/window.h"

namespace corv::gdi {
class Surface;
}

namespace corv::display {

// The host pointers the device's cursors show as.
enum class HostCursor : uint8_t { ordinary, busy };

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  // Shows the given rectangles of the surface (device pixels; already clipped to it).
  virtual void present(const gdi::Surface& surface, const std::vector<RECT>& rectangles) = 0;
  // The screen changed size (device pixels).
  virtual void resize(int width, int height) = 0;
  // Keeps the host's screen saver away while true.
  virtual void inhibit_screensaver(bool inhibit) = 0;
  // Raises the host window above the desktop's others and flashes it until it has the
  // focus.
  virtual void raise() {}
  // Shows the host pointer over the host window at once, without waiting for the loop.
  virtual void show_cursor(HostCursor) {}
  // Takes the input that arrived and hands it to the display's input calls.
  virtual void pump_events() = 0;
  // The host window's size in host pixels (0 x 0 headless).
  virtual SIZE host_size() const { return SIZE{0, 0}; }
};

// Whether the SDL backend is wanted: a display in the environment, and neither the
// device's headless switch nor CORV_HEADLESS=1.
bool display_wanted();
std::unique_ptr<Backend> make_headless_backend();
// Null (logged) when SDL video cannot start; the caller falls back to headless.
std::unique_ptr<Backend> make_sdl_backend(const gdi::Surface& screen, int scale,
                                          const std::u16string& title);

}  // namespace corv::display
