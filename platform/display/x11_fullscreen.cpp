/*
 * Resizes an X11 window directly through Xlib, but only when the root window carries no window
 * manager's check property. Display and window handle come from SDL, the property test precedes
 * every resize request, and a true result means the requests were sent, not that the server has
 * carried them out.
 */
#include "display/x11_fullscreen.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace corv::display {
namespace {

// A window manager that follows the desktop's conventions names its check window on the
// root window.
bool window_manager_runs(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  // A missing property still returns Success, with zero items, so both are tested; one 32-bit unit
  // is enough to show a window id.
  int result = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                  XA_WINDOW, &type, &format, &items, &left, &data);
  if (data != nullptr) XFree(data);
  return result == Success && items > 0;
}

}  // namespace

bool x11_fill_screen_without_window_manager(SDL_Window* window, bool fill, int width, int height) {
  SDL_SysWMinfo info;
  // SDL reads this version to know the struct's layout, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  Display* display = info.info.x11.display;
  if (window_manager_runs(display)) return false;
  ::Window host = info.info.x11.window;
  if (fill) {
    int screen = DefaultScreen(display);
    XMoveResizeWindow(display, host, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                      static_cast<unsigned>(DisplayHeight(display, screen)));
    XRaiseWindow(display, host);
  } else {
    XMoveResizeWindow(display, host, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
  }
  XFlush(display);
  return true;
}

}  // namespace corv::display
