// Presenting to an X11 window without waiting for the X server: the changed rectangles
// are drawn, a band of rows at a time, into a small buffer of our own and sent with
// XPutImage, then flushed, never synced. SDL's window surface ends every update with a
// round trip to the server (XSync), which costs a second wake-up for every blinking colon
// of an idle clock; it also keeps a copy of the whole host window, which the strip does
// not (a scaled or fullscreen window is megabytes).
//
// Only for an X11 window whose visual takes 32-bit pixels as 0x00RRGGBB (every TrueColor
// server of depth 24 or 32); elsewhere (Wayland, odd visuals) the SDL backend keeps SDL's
// window surface. Main thread only, like SDL video.
#pragma once

#include <SDL.h>

#include <memory>

namespace corv::display {

class X11Presenter {
 public:
  // Null when the window is not an X11 window with a visual we can fill directly.
  static std::unique_ptr<X11Presenter> open(SDL_Window* window);
  virtual ~X11Presenter() = default;

  // A buffer of `width` x `rows` host pixels to draw into, 0x00RRGGBB; it stays valid
  // until the next call (one buffer, reshaped for each strip, grown when too small). Null
  // when none can be made.
  virtual SDL_Surface* strip(int width, int rows) = 0;
  // Sends the strip's top-left `width` x `rows` pixels to (x, y) of the window. The strip
  // may be drawn again at once: Xlib has taken the pixels when this returns.
  virtual void put(int x, int y, int width, int rows) = 0;
  // Sends what was put to the server, without waiting for its answer.
  virtual void flush() = 0;
  // Whether Xlib holds events that nobody has taken yet, read while sending: after a
  // flush, which reads what the server sent meanwhile. Reads nothing itself; events
  // still on the socket wake the loop through the connection's descriptor.
  virtual bool events_waiting() = 0;
};

}  // namespace corv::display
