// The older flavour's toolbar in the menu bar: the two images of bitmap 151 in place of
// their tooltip words, whole on every screen width, greyed while their command is off.
#include <gtest/gtest.h>

#include <map>

#include "app/shell/clock_fixture.h"
#include "app/shell/operating_modes.h"
#include "display/screen.h"

namespace {

using corv::testing::ClockWindowTest;
using corv::testing::ScreenCase;

constexpr COLORREF ImageInk = RGB(240, 240, 248);    // the images' strokes
constexpr COLORREF SlashRed = RGB(224, 40, 40);      // cancel snooze's stroke
constexpr COLORREF ButtonFace = RGB(192, 192, 192);  // the images' background
constexpr COLORREF Disabled = RGB(128, 140, 170);    // a greyed button's image

class ToolbarTest : public ClockWindowTest {
 protected:
  // How many pixels of each colour the menu bar shows.
  std::map<COLORREF, int> bar_colours() {
    corv::display::present_now();
    corv::display::ScreenLayout layout = corv::display::current_layout();
    RECT bar = layout.menu_bar();
    std::map<COLORREF, int> counts;
    corv::gdi::Surface* screen = corv::display::screen_surface();
    for (LONG y = bar.top; y < bar.bottom; ++y) {
      for (LONG x = bar.left; x < bar.right; ++x) {
        counts[corv::gdi::to_colorref(screen->pixel(x, y))]++;
      }
    }
    return counts;
  }
};

TEST_F(ToolbarTest, ShowsBothImagesWholeAndGreysTheDisabledOne) {
  const ScreenCase screens[] = {{240, 320, 4}, {176, 220, 4}, {320, 240, 4}};
  int widest_ink = -1;
  for (const ScreenCase& screen : screens) {
    SCOPED_TRACE(::testing::Message() << screen.width << "x" << screen.height);
    start(screen, "2026-03-10T07:05:00.000");
    // Both buttons start enabled: each image is drawn as it is.
    std::map<COLORREF, int> enabled = bar_colours();
    EXPECT_EQ(enabled[ButtonFace], 0) << "the images' background is transparent";
    EXPECT_EQ(enabled[Disabled], 0);
    EXPECT_GT(enabled[SlashRed], 0);
    // The same strokes on every width: no image is cut off at the screen's edge.
    if (widest_ink < 0) widest_ink = enabled[ImageInk];
    EXPECT_GT(enabled[ImageInk], 0);
    EXPECT_EQ(enabled[ImageInk], widest_ink);

    // Nothing to cancel: the first image is greyed.
    SetSnoozePending(false);
    std::map<COLORREF, int> greyed = bar_colours();
    EXPECT_GT(greyed[Disabled], 0);
    EXPECT_EQ(greyed[SlashRed], 0);
    EXPECT_EQ(greyed[ButtonFace], 0);
    EXPECT_LT(greyed[ImageInk], enabled[ImageInk]);
    stop();
  }
}

}  // namespace
