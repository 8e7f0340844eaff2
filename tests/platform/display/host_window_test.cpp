// The host window on a real X server (our own Xvfb): the desktop knows it as "corvane"
// with the clock's icon; F11 makes it fullscreen, where the device's pixels are whole
// squares centred on black; scale = auto and brightness take effect as it presents.
#include <gtest/gtest.h>

#include <string>

#include "base/device.h"
#include "display/backend.h"
#include "display/host_icon.h"
#include "gdi/surface.h"
#include "support/device_log_reader.h"
// Last: it brings Xlib, whose macros would break the headers above.
#include "platform/display/xvfb_fixture.h"

namespace corv::testing {
namespace {

constexpr int ScreenWidth = 40;
constexpr int ScreenHeight = 30;
constexpr uint32_t Black = 0x000000;

// Device pixel (x, y) of the test screen: a different colour for each, so a whole square
// per device pixel can be told from a smeared or shifted one.
uint32_t pattern(int x, int y) {
  return 0xC00000 | static_cast<uint32_t>(x * 5) << 8 | static_cast<uint32_t>(y * 7 + 10);
}

class HostWindowTest : public XvfbTest {
 protected:
  void SetUp() override { start_server(1024, 768); }

  std::unique_ptr<display::Backend> open(gdi::Surface& screen) {
    for (int y = 0; y < screen.height(); ++y) {
      for (int x = 0; x < screen.width(); ++x) screen.row(y)[x] = pattern(x, y);
    }
    auto backend = display::make_sdl_backend(screen, device_config().scale, u"Corvane");
    if (backend != nullptr) backend->present(screen, {RECT{0, 0, screen.width(), screen.height()}});
    return backend;
  }

  // Waits for the one top-level window of that size, taking the backend's events meanwhile.
  Window wait_for_window(Display* viewer, display::Backend& backend, int width, int height) {
    Window window = 0;
    wait_until([&] {
      backend.pump_events();
      XSync(viewer, False);
      window = find_window(viewer, width, height);
      return window != 0;
    });
    return window;
  }

  static void press_f11(Display* viewer, Window window) {
    for (int type : {KeyPress, KeyRelease}) {
      XEvent event{};
      event.xkey.type = type;
      event.xkey.display = viewer;
      event.xkey.window = window;
      event.xkey.root = DefaultRootWindow(viewer);
      event.xkey.keycode = XKeysymToKeycode(viewer, XK_F11);
      event.xkey.same_screen = True;
      XSendEvent(viewer, window, True, KeyPressMask | KeyReleaseMask, &event);
    }
    XFlush(viewer);
  }
};

TEST_F(HostWindowTest, IsCorvaneToTheDesktopWithTheClocksIcon) {
  gdi::Surface screen(ScreenWidth, ScreenHeight);
  auto backend = open(screen);
  ASSERT_NE(backend, nullptr) << "SDL video did not start on Xvfb";
  Display* viewer = XOpenDisplay(display_name_.c_str());
  ASSERT_NE(viewer, nullptr);
  Window window = wait_for_window(viewer, *backend, ScreenWidth * 2, ScreenHeight * 2);
  ASSERT_NE(window, 0u);

  XClassHint hint{};
  ASSERT_NE(XGetClassHint(viewer, window, &hint), 0);
  EXPECT_STREQ(hint.res_name, "corvane");
  EXPECT_STREQ(hint.res_class, "corvane");
  XFree(hint.res_name);
  XFree(hint.res_class);

  char* name = nullptr;
  ASSERT_NE(XFetchName(viewer, window, &name), 0);
  EXPECT_STREQ(name, "Corvane");
  XFree(name);

  // _NET_WM_ICON: width, height, then the pixels, as longs.
  Atom icon = XInternAtom(viewer, "_NET_WM_ICON", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(viewer, window, icon, 0, 4, False, AnyPropertyType, &type, &format,
                               &items, &left, &data),
            Success);
  ASSERT_NE(data, nullptr) << "the window has no icon";
  auto* values = reinterpret_cast<unsigned long*>(data);
  EXPECT_EQ(values[0], static_cast<unsigned long>(display::HostIconSide));
  EXPECT_EQ(values[1], static_cast<unsigned long>(display::HostIconSide));
  XFree(data);
  XCloseDisplay(viewer);
}

TEST_F(HostWindowTest, F11GoesFullscreenWithWholeSquarePixelsOnBlackAndBack) {
  gdi::Surface screen(ScreenWidth, ScreenHeight);
  auto backend = open(screen);
  ASSERT_NE(backend, nullptr) << "SDL video did not start on Xvfb";
  Display* viewer = XOpenDisplay(display_name_.c_str());
  ASSERT_NE(viewer, nullptr);
  Window window = wait_for_window(viewer, *backend, ScreenWidth * 2, ScreenHeight * 2);
  ASSERT_NE(window, 0u);

  press_f11(viewer, window);
  ASSERT_NE(wait_for_window(viewer, *backend, 1024, 768), 0u) << "no fullscreen window";
  // 1024 x 768 takes 25 times 40 x 30: 1000 x 750, centred at (12, 9).
  constexpr int Factor = 25;
  constexpr int Left = 12;
  constexpr int Top = 9;
  Window root = DefaultRootWindow(viewer);
  XImage* shot = nullptr;
  auto shows_the_screen = [&] {
    if (shot != nullptr) XDestroyImage(shot);
    shot = XGetImage(viewer, root, 0, 0, 1024, 768, AllPlanes, ZPixmap);
    return shot != nullptr && (XGetPixel(shot, Left, Top) & 0xFFFFFF) == pattern(0, 0);
  };
  ASSERT_TRUE(wait_until([&] {
    backend->pump_events();
    return shows_the_screen();
  })) << "the fullscreen window never showed the screen";
  int wrong = 0;
  std::string first;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      bool inside = x >= Left && y >= Top && x < Left + ScreenWidth * Factor &&
                    y < Top + ScreenHeight * Factor;
      uint32_t expected = inside ? pattern((x - Left) / Factor, (y - Top) / Factor) : Black;
      uint32_t shown = static_cast<uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFF;
      if (shown != expected && wrong++ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  XDestroyImage(shot);
  EXPECT_EQ(wrong, 0) << "first wrong host pixel at " << first;

  press_f11(viewer, window);
  EXPECT_NE(wait_for_window(viewer, *backend, ScreenWidth * 2, ScreenHeight * 2), 0u)
      << "F11 again did not bring the window back";
  XCloseDisplay(viewer);
}

// A ring brings its window forward (SetForegroundWindow raises the backend): the host
// window comes above another program's window that covered it.
TEST_F(HostWindowTest, RaiseBringsTheWindowAboveAnotherThatCoveredIt) {
  gdi::Surface screen(ScreenWidth, ScreenHeight);
  auto backend = open(screen);
  ASSERT_NE(backend, nullptr);
  Display* viewer = XOpenDisplay(display_name_.c_str());
  ASSERT_NE(viewer, nullptr);
  Window ours = wait_for_window(viewer, *backend, ScreenWidth * 2, ScreenHeight * 2);
  ASSERT_NE(ours, 0u);
  Window other = XCreateSimpleWindow(viewer, DefaultRootWindow(viewer), 0, 0, 300, 200, 0, 0, 0);
  XMapRaised(viewer, other);
  XSync(viewer, False);
  auto topmost = [&] {
    XSync(viewer, False);
    return find_window(viewer, 0, 0);
  };
  ASSERT_EQ(topmost(), other);

  backend->raise();
  EXPECT_TRUE(wait_until([&] {
    backend->pump_events();
    return topmost() == ours;
  })) << "our window stayed under the other one";
  XDestroyWindow(viewer, other);
  XCloseDisplay(viewer);
}

// What device.conf asks of the window: its scale, and how bright its pixels are shown.
TEST_F(HostWindowTest, ScaleAutoAndBrightnessApplyWhenPresenting) {
  struct Case {
    const char* scale;
    const char* brightness;
    int window_width;      // 40 pixels times the factor
    uint32_t first_pixel;  // device pixel (0, 0), 0xC0000A, as presented
  };
  // scale = auto: the largest whole factor that fits 1024 x 768, 25.
  const Case cases[] = {
      {"2", "1.0", 80, 0xC0000A}, {"3", "0.5", 120, 0x600005}, {"auto", "0.1", 1000, 0x130001}};
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << row.scale << " brightness " << row.brightness);
    device_.set_property("scale", row.scale);
    device_.set_property("brightness", row.brightness);
    gdi::Surface screen(ScreenWidth, ScreenHeight);
    auto backend = open(screen);
    ASSERT_NE(backend, nullptr);
    Display* viewer = XOpenDisplay(display_name_.c_str());
    ASSERT_NE(viewer, nullptr);
    int height = row.window_width * ScreenHeight / ScreenWidth;
    Window window = wait_for_window(viewer, *backend, row.window_width, height);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(wait_until([&] {
      backend->pump_events();
      return window_pixel(viewer, window, 0, 0) == row.first_pixel;
    })) << std::hex
        << window_pixel(viewer, window, 0, 0);
    XCloseDisplay(viewer);
    backend.reset();
  }
}

}  // namespace
}  // namespace corv::testing
