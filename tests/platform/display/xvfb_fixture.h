// Tests of the SDL backend on a real X server: our own Xvfb for each test, on a display
// number it picks itself, and what another client of that server sees of our windows.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>

#include "support/test_device.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace corv::testing {

class XvfbTest : public ::testing::Test {
 protected:
  // The X screen's size; skips the test when Xvfb is missing.
  void start_server(int width, int height);
  void SetUp() override { start_server(320, 240); }
  void TearDown() override;

  TestDevice device_;
  pid_t server_ = 0;
  std::string display_name_;
  std::string previous_display_;
};

// The last mapped top-level window of the given size on the server (any size when width
// is 0), as another client sees it; 0 when there is none.
Window find_window(Display* viewer, int width, int height);
uint32_t window_pixel(Display* viewer, Window window, int x, int y);

}  // namespace corv::testing
