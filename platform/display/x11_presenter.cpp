#include "display/x11_presenter.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "base/device_log.h"

namespace corv::display {
namespace {

constexpr int kBitsPerPixel = 32;

class XImagePresenter : public X11Presenter {
 public:
  XImagePresenter(Display* display, Window target, Visual* visual, int depth)
      : display_(display), target_(target), visual_(visual), depth_(depth) {
    context_ = XCreateGC(display_, target_, 0, nullptr);
  }

  ~XImagePresenter() override {
    release_shape();
    if (context_ != nullptr) XFreeGC(display_, context_);
  }

  SDL_Surface* strip(int width, int rows) override {
    if (surface_ != nullptr && width == surface_->w && rows == surface_->h) return surface_;
    release_shape();
    if (width <= 0 || rows <= 0 || context_ == nullptr) return nullptr;
    const size_t pixels = static_cast<size_t>(width) * rows;
    // The buffer only grows: the strips of one present have many shapes.
    if (pixels_.size() < pixels) pixels_.assign(pixels, 0);
    const int pitch = width * 4;
    image_ =
        XCreateImage(display_, visual_, depth_, ZPixmap, 0, reinterpret_cast<char*>(pixels_.data()),
                     width, rows, kBitsPerPixel, pitch);
    if (image_ == nullptr || image_->bits_per_pixel != kBitsPerPixel) {
      release_shape();
      return nullptr;
    }
    // Our pixels are 32-bit words in the host's order; Xlib swaps them when the server's
    // differs.
    image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), width, rows, kBitsPerPixel, pitch,
                                                  SDL_PIXELFORMAT_RGB888);
    if (surface_ == nullptr) release_shape();
    return surface_;
  }

  void put(int x, int y, int width, int rows) override {
    if (image_ == nullptr) return;
    XPutImage(display_, target_, context_, image_, 0, 0, x, y,
              static_cast<unsigned>(std::min(width, image_->width)),
              static_cast<unsigned>(std::min(rows, image_->height)));
  }

  // Sent, not waited for: the server's reply would be the wait we are here to avoid.
  void flush() override { XFlush(display_); }

  bool events_waiting() override { return XEventsQueued(display_, QueuedAfterReading) > 0; }

 private:
  // Forgets the strip's shape; the buffer stays for the next one.
  void release_shape() {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (image_ != nullptr) {
      image_->data = nullptr;  // the pixels are ours, not Xlib's to free
      XDestroyImage(image_);
    }
    image_ = nullptr;
  }

  Display* display_;
  Window target_;
  Visual* visual_;
  int depth_;
  GC context_ = nullptr;
  XImage* image_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // wraps pixels_ for the drawing code
  std::vector<uint32_t> pixels_;
};

}  // namespace

std::unique_ptr<X11Presenter> X11Presenter::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  Display* display = info.info.x11.display;
  Window target = info.info.x11.window;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, target, &attributes) == 0 || attributes.visual == nullptr) {
    return nullptr;
  }
  Visual* visual = attributes.visual;
  bool direct = (attributes.depth == 24 || attributes.depth == 32) &&
                visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                visual->blue_mask == 0xFF;
  if (!direct) {
    LogLine("display.present")
        .add("path", "sdl surface")
        .add("depth", static_cast<int64_t>(attributes.depth))
        .write();
    return nullptr;
  }
  return std::make_unique<XImagePresenter>(display, target, visual, attributes.depth);
}

}  // namespace corv::display
