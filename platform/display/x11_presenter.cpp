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
// Strip shapes kept made: an idle tick sends the same few small shapes (the colon's dots)
// every second, and making an XImage and its SDL surface costs more than drawing them.
constexpr size_t kShapesKept = 4;

class XImagePresenter : public X11Presenter {
 public:
  XImagePresenter(Display* display, Window target, Visual* visual, int depth)
      : display_(display), target_(target), visual_(visual), depth_(depth) {
    context_ = XCreateGC(display_, target_, 0, nullptr);
  }

  ~XImagePresenter() override {
    release_shapes();
    if (context_ != nullptr) XFreeGC(display_, context_);
  }

  SDL_Surface* strip(int width, int rows) override {
    if (width <= 0 || rows <= 0 || context_ == nullptr) return nullptr;
    auto found = std::find_if(shapes_.begin(), shapes_.end(), [&](const Shape& shape) {
      return shape.surface->w == width && shape.surface->h == rows;
    });
    if (found != shapes_.end()) {
      std::rotate(shapes_.begin(), found, found + 1);  // the latest first
      return shapes_.front().surface;
    }
    const size_t pixels = static_cast<size_t>(width) * rows;
    // The buffer only grows: the strips of one present have many shapes. Every shape
    // draws into its start, so a new buffer leaves the shapes made on the old one behind.
    if (pixels_.size() < pixels) {
      release_shapes();
      pixels_.assign(pixels, 0);
    }
    Shape shape = make_shape(width, rows);
    if (shape.surface == nullptr) return nullptr;
    if (shapes_.size() == kShapesKept) {
      release(shapes_.back());
      shapes_.pop_back();
    }
    shapes_.insert(shapes_.begin(), shape);
    return shape.surface;
  }

  void put(int x, int y, int width, int rows) override {
    if (shapes_.empty()) return;
    XImage* image = shapes_.front().image;
    XPutImage(display_, target_, context_, image, 0, 0, x, y,
              static_cast<unsigned>(std::min(width, image->width)),
              static_cast<unsigned>(std::min(rows, image->height)));
  }

  // Sent, not waited for: the server's reply would be the wait we are here to avoid.
  void flush() override { XFlush(display_); }

  // XFlush has just read what the server sent meanwhile into Xlib's queue; what comes
  // later wakes the loop through the connection's descriptor.
  bool events_waiting() override { return XEventsQueued(display_, QueuedAlready) > 0; }

 private:
  // One strip shape: an XImage and the SDL surface the drawing code fills, both over
  // pixels_.
  struct Shape {
    XImage* image = nullptr;
    SDL_Surface* surface = nullptr;
  };

  Shape make_shape(int width, int rows) {
    Shape shape;
    const int pitch = width * 4;
    shape.image =
        XCreateImage(display_, visual_, depth_, ZPixmap, 0, reinterpret_cast<char*>(pixels_.data()),
                     width, rows, kBitsPerPixel, pitch);
    if (shape.image == nullptr || shape.image->bits_per_pixel != kBitsPerPixel) {
      release(shape);
      return Shape{};
    }
    // Our pixels are 32-bit words in the host's order; Xlib swaps them when the server's
    // differs.
    shape.image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    shape.surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), width, rows, kBitsPerPixel,
                                                       pitch, SDL_PIXELFORMAT_RGB888);
    if (shape.surface == nullptr) {
      release(shape);
      return Shape{};
    }
    return shape;
  }

  static void release(Shape& shape) {
    if (shape.surface != nullptr) SDL_FreeSurface(shape.surface);
    shape.surface = nullptr;
    if (shape.image != nullptr) {
      shape.image->data = nullptr;  // the pixels are ours, not Xlib's to free
      XDestroyImage(shape.image);
    }
    shape.image = nullptr;
  }

  // Forgets every shape; the buffer stays for the next ones.
  void release_shapes() {
    for (Shape& shape : shapes_) release(shape);
    shapes_.clear();
  }

  Display* display_;
  Window target_;
  Visual* visual_;
  int depth_;
  GC context_ = nullptr;
  std::vector<Shape> shapes_;  // the shapes made, the latest (the strip) first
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
