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
// Last: it brings Xlib, whose macros would break the headers above.
#include "platform/display/xvfb_fixture.h"

namespace corv::testing {
namespace {

constexpr uint32_t kRed = 0xC80000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr int kScale = 2;

using X11PresentTest = XvfbTest;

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
