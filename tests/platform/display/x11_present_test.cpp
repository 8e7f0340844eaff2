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

// A tall screen goes out a band of rows at a time, through one small buffer: every row
// must reach its place, also where one band ends and the next begins, and a damaged
// rectangle that spans bands changes only its own rows.
class X11StripTest : public XvfbTest {
 protected:
  void SetUp() override { start_server(640, 480); }
};

TEST_F(X11StripTest, RowsOfEveryBandReachTheirPlace) {
  constexpr int kTallScale = 3;  // bands of a whole number of device rows, not of host rows
  constexpr uint32_t kColours[] = {kRed, kGreen, kBlue};
  // Device row y is kColours[y % 3] all across.
  gdi::Surface screen(40, 100);
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) screen.row(y)[x] = kColours[y % 3];
  }
  std::unique_ptr<display::Backend> backend =
      display::make_sdl_backend(screen, kTallScale, u"StripTest");
  ASSERT_NE(backend, nullptr) << "SDL video did not start on Xvfb";
  backend->present(screen, {RECT{0, 0, screen.width(), screen.height()}});

  Display* viewer = XOpenDisplay(display_name_.c_str());
  ASSERT_NE(viewer, nullptr);
  const int host_width = screen.width() * kTallScale;
  const int host_height = screen.height() * kTallScale;
  Window window = 0;
  ASSERT_TRUE(wait_until([&] {
    backend->pump_events();
    window = find_window(viewer, host_width, host_height);
    return window != 0 && window_pixel(viewer, window, 1, host_height - 1) == kColours[99 % 3];
  })) << "the window never showed its last row";

  // Then rows 5 to 24 (across band edges) turn white in columns 10 to 19 only.
  constexpr uint32_t kWhite = 0xFFFFFF;
  for (int y = 5; y < 25; ++y) {
    for (int x = 10; x < 20; ++x) screen.row(y)[x] = kWhite;
  }
  backend->present(screen, {RECT{10, 5, 20, 25}});
  XSync(viewer, False);

  struct Row {
    int device_row;
    int device_column;
    uint32_t expected;
  };
  const Row rows[] = {
      {0, 0, kRed},         {4, 15, kGreen},  {5, 15, kWhite},  {9, 10, kWhite},
      {10, 19, kWhite},     {11, 15, kWhite}, {20, 12, kWhite}, {24, 15, kWhite},
      {25, 15, kGreen},     {10, 9, kGreen},  {10, 20, kGreen}, {50, 39, kColours[50 % 3]},
      {99, 0, kColours[0]},
  };
  ASSERT_TRUE(wait_until([&] {
    return window_pixel(viewer, window, 15 * kTallScale, 24 * kTallScale + 2) == kWhite;
  })) << "the damaged rectangle never arrived";
  for (const Row& row : rows) {
    // Both the first and the last host row of the device row.
    for (int offset : {0, kTallScale - 1}) {
      EXPECT_EQ(window_pixel(viewer, window, row.device_column * kTallScale + offset,
                             row.device_row * kTallScale + offset),
                row.expected)
          << "device pixel (" << row.device_column << ", " << row.device_row << ")";
    }
  }

  XCloseDisplay(viewer);
  backend.reset();
}

}  // namespace
}  // namespace corv::testing
