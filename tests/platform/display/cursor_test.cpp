// The device's cursors: LoadCursorW knows the arrow and the wait cursor, SetCursor hands
// back the one it replaced and logs each change, and on a real X server (our own Xvfb)
// the busy pointer shows over the host window at once and goes again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/device.h"
#include "display/backend.h"
#include "gdi/surface.h"
#include "support/device_log_reader.h"
#include "support/test_device.h"
// Last: it brings Xlib, whose macros would break the headers above.
#include "platform/display/xvfb_fixture.h"
// clang-format off
#include <X11/extensions/Xfixes.h>
// clang-format on

namespace corv::testing {
namespace {

TEST(CursorTest, LoadsOnlyTheDevicesTwoCursors) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  EXPECT_NE(arrow, nullptr);
  EXPECT_NE(wait, nullptr);
  EXPECT_NE(arrow, wait);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait) << "the same cursor every time";
  struct Case {
    HINSTANCE instance;
    uintptr_t name;
  };
  for (Case unknown :
       {Case{nullptr, 32513}, Case{nullptr, 0}, Case{reinterpret_cast<HINSTANCE>(0x1000), 32514}}) {
    SCOPED_TRACE(unknown.name);
    EXPECT_EQ(LoadCursorW(unknown.instance, reinterpret_cast<LPCWSTR>(unknown.name)), nullptr);
  }
}

TEST(CursorTest, SetCursorHandsBackTheOneItReplacesAndLogsEachChange) {
  TestDevice device;
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  HCURSOR start = GetCursor();
  EXPECT_EQ(start, nullptr) << "no cursor before a program sets one";

  EXPECT_EQ(SetCursor(wait), start);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(SetCursor(wait), wait) << "setting it again changes nothing";
  EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(0x4000)), wait) << "not a cursor of ours";
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(SetCursor(arrow), wait);
  EXPECT_EQ(SetCursor(start), arrow);
  EXPECT_EQ(GetCursor(), start);

  std::vector<std::string> changes;
  for (const std::string& line : log_lines("display.cursor")) {
    changes.push_back(json_field(line, "cursor"));
  }
  EXPECT_EQ(changes, (std::vector<std::string>{"wait", "arrow", "none"}));
}

// What the X server shows as the pointer: its picture, as XFixes gives it.
std::vector<unsigned long> pointer_picture(Display* viewer) {
  XFixesCursorImage* image = XFixesGetCursorImage(viewer);
  if (image == nullptr) return {};
  std::vector<unsigned long> picture(image->pixels,
                                     image->pixels + size_t{image->width} * image->height);
  picture.push_back(image->width);
  picture.push_back(image->height);
  XFree(image);
  return picture;
}

using HostCursorTest = XvfbTest;

TEST_F(HostCursorTest, TheBusyPointerShowsOverTheHostWindowWithoutTheLoopRunning) {
  gdi::Surface screen(40, 30);
  auto backend = display::make_sdl_backend(screen, device_config().scale, u"Corvane");
  ASSERT_NE(backend, nullptr) << "SDL video did not start on Xvfb";
  backend->present(screen, {RECT{0, 0, 40, 30}});
  Display* viewer = XOpenDisplay(display_name_.c_str());
  ASSERT_NE(viewer, nullptr);
  int event_base = 0;
  int error_base = 0;
  if (!XFixesQueryExtension(viewer, &event_base, &error_base)) {
    XCloseDisplay(viewer);
    GTEST_SKIP() << "the X server has no XFixes";
  }
  Window window = 0;
  ASSERT_TRUE(wait_until([&] {
    backend->pump_events();
    XSync(viewer, False);
    window = find_window(viewer, 0, 0);
    return window != 0;
  }));
  XWarpPointer(viewer, None, window, 0, 0, 0, 0, 5, 5);
  XSync(viewer, False);
  std::vector<unsigned long> ordinary = pointer_picture(viewer);
  ASSERT_FALSE(ordinary.empty());

  // No events are taken from here on, as while a program scans.
  backend->show_cursor(display::HostCursor::busy);
  std::vector<unsigned long> busy;
  EXPECT_TRUE(wait_until([&] {
    XSync(viewer, False);
    busy = pointer_picture(viewer);
    return busy != ordinary;
  })) << "the pointer did not change";

  backend->show_cursor(display::HostCursor::ordinary);
  EXPECT_TRUE(wait_until([&] {
    XSync(viewer, False);
    return pointer_picture(viewer) == ordinary;
  })) << "the ordinary pointer did not come back";
  XCloseDisplay(viewer);
}

}  // namespace
}  // namespace corv::testing
