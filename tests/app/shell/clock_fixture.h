// The main window on a headless screen of a throw-away device, with the device clock
// pinned, for the clock face and status text tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "corv/gdi.h"
#include "corv/window.h"
#include "gdi/surface.h"
#include "support/test_device.h"

namespace corv::testing {

struct ScreenCase {
  int width;
  int height;
  int os_major;  // 5: soft-key flavour, 4: the older one
};

class ClockWindowTest : public ::testing::Test {
 protected:
  ~ClockWindowTest() override;

  // Pins the clock ("YYYY-MM-DDTHH:MM:SS.mmm", device local time), sizes the screen and
  // makes the main window as start-up does, with its first paint done.
  void start(const ScreenCase& screen, const std::string& local_time);
  void stop();
  void set_time(const std::string& local_time);
  // Takes and dispatches messages until none is waiting.
  void pump();
  // Paints the whole window again, as after an invalidation.
  void repaint();
  // A pixel of the main window's client area.
  COLORREF pixel(int x, int y) const;
  // The main window's picture, whose damage records what was drawn.
  gdi::Surface* picture() const;

  TestDevice device_;
  bool started_ = false;
};

// The rectangle shows the bitmap over the clock's background: every non-black pixel of
// the bitmap (clipped to the rectangle) as it is, every other pixel as the background.
// Empty when it does; otherwise a description of the first difference.
std::string shows_bitmap(HDC window, const RECT& rect, HBITMAP bitmap, HDC background);
// Bitmaps straight from the resources, untinted.
HBITMAP resource_bitmap(WORD id);

}  // namespace corv::testing
