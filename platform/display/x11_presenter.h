// Presenting to an X11 window without waiting for the X server: the frame is drawn into
// our own buffer and sent with XPutImage, then flushed, never synced. SDL's window surface
// ends every update with a round trip to the server (XSync), which costs a second wake-up
// for every blinking colon of an idle clock.
//
// Only for an X11 window whose visual takes 32-bit pixels as 0x00RRGGBB (every TrueColor
// server of depth 24 or 32); elsewhere (Wayland, odd visuals) the SDL backend keeps SDL's
// window surface. Main thread only, like SDL video.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

namespace corv::display {

class X11Presenter {
 public:
  // Null when the window is not an X11 window with a visual we can fill directly.
  static std::unique_ptr<X11Presenter> open(SDL_Window* window);
  virtual ~X11Presenter() = default;

  // The frame to draw into, of the window's current size (made anew when it changed);
  // its pixels are 0x00RRGGBB. Null when no frame can be made.
  virtual SDL_Surface* frame() = 0;
  // Sends the given rectangles of the frame (host pixels) to the window and flushes.
  virtual void show(const std::vector<SDL_Rect>& rectangles) = 0;
};

}  // namespace corv::display
