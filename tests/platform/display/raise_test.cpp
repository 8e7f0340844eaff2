// A window brought to the front by SetForegroundWindow (a ring, another program forwarding
// an event) raises the host window, so that a person sees it; a window that merely shows
// does not. Headless the raise does nothing but is logged.
#include "platform/display/display_fixture.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

using RaiseTest = DisplayTest;

TEST_F(RaiseTest, OnlyAWindowBroughtForwardRaisesTheHostWindow) {
  RECT rect{0, 0, 100, 100};
  HWND behind = make_painter(RGB(0, 0, 255), WS_VISIBLE, nullptr, &rect, u"Behind");
  make_painter(RGB(255, 0, 0), WS_VISIBLE, nullptr, &rect, u"In front");
  HWND hidden = make_painter(RGB(0, 255, 0), 0, nullptr, &rect, u"Hidden");
  pump();
  EXPECT_TRUE(log_lines("display.raise").empty()) << "showing a window raises nothing";

  EXPECT_FALSE(SetForegroundWindow(hidden));
  EXPECT_TRUE(log_lines("display.raise").empty()) << "a hidden window is not brought forward";

  ASSERT_TRUE(SetForegroundWindow(behind));
  std::vector<std::string> raised = log_lines("display.raise");
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(json_field(raised[0], "title"), "Behind");
  EXPECT_EQ(json_field(raised[0], "backend"), "headless");
}

}  // namespace
}  // namespace corv::testing
