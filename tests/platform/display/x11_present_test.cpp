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
  // 600 x 300 host pixels: the whole screen goes out in bands of 36 device rows (0 to 35,
  // 36 to 71, 72 to 99), a whole number of device rows, not of host rows.
  constexpr int kTallScale = 3;
  constexpr uint32_t kColours[] = {kRed, kGreen, kBlue};
  auto stripe = [&](int row) { return kColours[row % 3]; };
  // Device row y is stripe(y) all across.
  gdi::Surface screen(200, 100);
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) screen.row(y)[x] = stripe(y);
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
    return window != 0 && window_pixel(viewer, window, 1, host_height - 1) == stripe(99);
  })) << "the window never showed its last row";

  // Then rows 30 to 79 turn white in columns 10 to 189 only: bands of 40 rows (30 to 69,
  // 70 to 79) this time.
  constexpr uint32_t kWhite = 0xFFFFFF;
  for (int y = 30; y < 80; ++y) {
    for (int x = 10; x < 190; ++x) screen.row(y)[x] = kWhite;
  }
  backend->present(screen, {RECT{10, 30, 190, 80}});
  ASSERT_TRUE(wait_until([&] {
    return window_pixel(viewer, window, 150 * kTallScale, 79 * kTallScale + 2) == kWhite;
  })) << "the damaged rectangle never arrived";

  struct Row {
    int device_row;
    int device_column;
    uint32_t expected;
  };
  const Row rows[] = {
      {0, 0, stripe(0)},   {35, 0, stripe(35)},   {36, 0, stripe(36)},   {71, 0, stripe(71)},
      {72, 0, stripe(72)}, {99, 199, stripe(99)}, {29, 100, stripe(29)}, {30, 100, kWhite},
      {35, 10, kWhite},    {36, 189, kWhite},     {69, 100, kWhite},     {70, 100, kWhite},
      {79, 150, kWhite},   {80, 100, stripe(80)}, {50, 9, stripe(50)},   {50, 190, stripe(50)},
  };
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
