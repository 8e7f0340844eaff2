// Xlib, loaded at its first call. It is only called on a window SDL opened, and SDL has
// loaded it by then; the programs do not link it, so that a program that never opens a
// display (the manager on an alarm's road) does not map it and its five dependencies
// at every start.
//
// Each function below has Xlib's own name and declaration, so the compiler checks every
// signature. A call that cannot be made fails as the call fails in Xlib (0 or null).
#include <X11/Xlib.h>

#include "base/shared_library.h"

namespace {
constinit corv::SharedLibrary x11_library{"libX11.so.6", "library"};
}  // namespace

#define CORV_X11(name) corv::library_function<&name>(x11_library, #name)

GC XCreateGC(Display* display, Drawable drawable, unsigned long mask, XGCValues* values) {
  auto real = CORV_X11(XCreateGC);
  return real != nullptr ? real(display, drawable, mask, values) : nullptr;
}

int XFreeGC(Display* display, GC context) {
  auto real = CORV_X11(XFreeGC);
  return real != nullptr ? real(display, context) : 0;
}

int XPutImage(Display* display, Drawable drawable, GC context, XImage* image, int source_x,
              int source_y, int target_x, int target_y, unsigned int width, unsigned int height) {
  auto real = CORV_X11(XPutImage);
  return real != nullptr ? real(display, drawable, context, image, source_x, source_y, target_x,
                                target_y, width, height)
                         : 0;
}

int XFlush(Display* display) {
  auto real = CORV_X11(XFlush);
  return real != nullptr ? real(display) : 0;
}

int XEventsQueued(Display* display, int mode) {
  auto real = CORV_X11(XEventsQueued);
  return real != nullptr ? real(display, mode) : 0;
}

XImage* XCreateImage(Display* display, Visual* visual, unsigned int depth, int format, int offset,
                     char* data, unsigned int width, unsigned int height, int bitmap_pad,
                     int bytes_per_line) {
  auto real = CORV_X11(XCreateImage);
  return real != nullptr ? real(display, visual, depth, format, offset, data, width, height,
                                bitmap_pad, bytes_per_line)
                         : nullptr;
}

Status XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes) {
  auto real = CORV_X11(XGetWindowAttributes);
  return real != nullptr ? real(display, window, attributes) : 0;
}

Atom XInternAtom(Display* display, const char* name, Bool only_if_exists) {
  auto real = CORV_X11(XInternAtom);
  return real != nullptr ? real(display, name, only_if_exists) : 0;
}

int XGetWindowProperty(Display* display, Window window, Atom property, long offset, long length,
                       Bool remove, Atom type_wanted, Atom* type, int* format,
                       unsigned long* items, unsigned long* bytes_left, unsigned char** data) {
  auto real = CORV_X11(XGetWindowProperty);
  if (real == nullptr) {
    // As Xlib answers a failed request: nothing returned.
    *type = 0;
    *format = 0;
    *items = 0;
    *bytes_left = 0;
    *data = nullptr;
    return BadImplementation;
  }
  return real(display, window, property, offset, length, remove, type_wanted, type, format,
              items, bytes_left, data);
}

int XFree(void* data) {
  auto real = CORV_X11(XFree);
  return real != nullptr ? real(data) : 0;
}

int XMoveResizeWindow(Display* display, Window window, int x, int y, unsigned int width,
                      unsigned int height) {
  auto real = CORV_X11(XMoveResizeWindow);
  return real != nullptr ? real(display, window, x, y, width, height) : 0;
}

int XRaiseWindow(Display* display, Window window) {
  auto real = CORV_X11(XRaiseWindow);
  return real != nullptr ? real(display, window) : 0;
}
