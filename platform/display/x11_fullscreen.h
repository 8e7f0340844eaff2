// Fullscreen on an X server without a window manager (a small board that runs only the
// clock): nobody honours the fullscreen request SDL sends, so the window covers the screen
// itself. Main thread only, like SDL video.
#pragma once

#include <SDL.h>

namespace corv::display {

// False when the window is not an X11 window or a window manager runs: then SDL's own
// request does it, and this does nothing. Otherwise the window is moved over the whole X
// screen (fill) or back to its own size at the top left.
bool x11_fill_screen_without_window_manager(SDL_Window* window, bool fill, int width, int height);

}  // namespace corv::display
