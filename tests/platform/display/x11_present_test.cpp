// The SDL backend on a real X server (our own Xvfb): what it presents reaches the window
// pixel for pixel, and presenting never waits for the server's answer, so an idle clock's
// colon costs no second wake-up. A stopped server shows the difference: a present that
// waits for a reply would hang until the server runs again.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "display/backend.h"
#include "gdi/surface.h"
#include "support/device_log_reader.h"
#include "support/test_device.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

extern char** environ;

namespace corv::testing {
namespace {

constexpr uint32_t kRed = 0xC80000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr int kScale = 2;

class X11PresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/Xvfb", X_OK) != 0)
      GTEST_SKIP() << "Xvfb is needed (apt-get install xvfb)";
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string descriptor = std::to_string(ends[1]);
    std::vector<std::string> texts = {"/usr/bin/Xvfb", "-displayfd", descriptor, "-screen", "0",
                                      "320x240x24",    "-nolisten",  "tcp"};
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    ASSERT_EQ(::posix_spawn(&server_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    ::close(ends[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    char digit = 0;
    while (::read(ends[0], &digit, 1) == 1 && digit != '\n') number += digit;
    ::close(ends[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_name_ = ":" + number;
    if (const char* previous = std::getenv("DISPLAY")) previous_display_ = previous;
    ::setenv("DISPLAY", display_name_.c_str(), 1);
  }

  void TearDown() override {
    if (server_ > 0) {
      ::kill(server_, SIGCONT);
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    if (previous_display_.empty()) {
      ::unsetenv("DISPLAY");
    } else {
      ::setenv("DISPLAY", previous_display_.c_str(), 1);
    }
  }

  TestDevice device_;
  pid_t server_ = 0;
  std::string display_name_;
  std::string previous_display_;
};

// The one top-level window of the given size on the server, as another client sees it.
Window find_window(Display* viewer, int width, int height) {
  Window root = DefaultRootWindow(viewer);
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(viewer, root, &root, &parent, &children, &count) == 0) return 0;
  for (unsigned index = 0; index < count; ++index) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(viewer, children[index], &attributes) != 0 &&
        attributes.map_state == IsViewable && attributes.width == width &&
        attributes.height == height) {
      found = children[index];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

uint32_t window_pixel(Display* viewer, Window window, int x, int y) {
  XImage* image = XGetImage(viewer, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0xFFFFFFFF;
  uint32_t value = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return value;
}

TEST_F(X11PresentTest, PresentedPixelsReachTheWindowWithoutWaitingForTheServer) {
  // A red screen with a blue square at (5, 5) to (15, 15).
  gdi::Surface screen(40, 30);
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      bool square = x >= 5 && x < 15 && y >= 5 && y < 15;
      screen.row(y)[x] = square ? kBlue : kRed;
    }
  }
  std::unique_ptr<display::Backend> backend =
      display::make_sdl_backend(screen, kScale, u"PresentTest");
  ASSERT_NE(backend, nullptr) << "SDL video did not start on Xvfb";
  const RECT whole{0, 0, screen.width(), screen.height()};
  backend->present(screen, {whole});

  Display* viewer = XOpenDisplay(display_name_.c_str());
  ASSERT_NE(viewer, nullptr);
  Window window = 0;
  ASSERT_TRUE(wait_until([&] {
    backend->pump_events();
    window = find_window(viewer, screen.width() * kScale, screen.height() * kScale);
    return window != 0 && window_pixel(viewer, window, 20, 20) == kBlue;
  })) << "the window never showed the square";
  // Device pixel (x, y) covers host pixels (2x, 2y) to (2x + 1, 2y + 1).
  EXPECT_EQ(window_pixel(viewer, window, 9, 9), kRed);
  EXPECT_EQ(window_pixel(viewer, window, 10, 10), kBlue);
  EXPECT_EQ(window_pixel(viewer, window, 29, 29), kBlue);
  EXPECT_EQ(window_pixel(viewer, window, 30, 30), kRed);
  EXPECT_EQ(window_pixel(viewer, window, 79, 59), kRed);

  // The server stops answering; one changed pixel is presented meanwhile.
  ASSERT_EQ(::kill(server_, SIGSTOP), 0);
  screen.row(20)[30] = kGreen;
  std::future<void> presented = std::async(std::launch::async, [&] {
    backend->present(screen, {RECT{30, 20, 31, 21}});
  });
  bool returned = presented.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  ::kill(server_, SIGCONT);
  presented.wait();
  EXPECT_TRUE(returned) << "presenting waited for the stopped X server";
  EXPECT_TRUE(wait_until([&] { return window_pixel(viewer, window, 61, 41) == kGreen; }))
      << "the pixel sent while the server was stopped never arrived";

  XCloseDisplay(viewer);
  backend.reset();
}

}  // namespace
}  // namespace corv::testing
