// The clock face as the screen shows it, bars included, in every screen class and both
// flavours: the AM/PM strip and the silenced icon are not under the title bar, and no
// row between the bars shows the window class's grey.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/shell/clock_face.h"
#include "app/shell/clock_fixture.h"
#include "app/shell/clock_layout.h"
#include "app/shell/program_state.h"
#include "core/settings_store.h"
#include "display/screen.h"

namespace {

using corv::testing::ClockWindowTest;
using corv::testing::ScreenCase;

constexpr COLORREF ClassGrey = RGB(192, 192, 192);

class FaceOnScreenTest : public ClockWindowTest {
 protected:
  COLORREF screen_pixel(LONG x, LONG y) const {
    return corv::gdi::to_colorref(corv::display::screen_surface()->pixel(x, y));
  }
  // The first pixel of a client rectangle that the screen does not show as the window
  // drew it, or "" when the whole rectangle shows.
  std::string hidden_part(const RECT& client_rect) const {
    // The main window has no frame: its client area starts at its top left.
    RECT window{};
    GetWindowRect(MainWindow, &window);
    POINT origin{window.left, window.top};
    // The small face's strip runs past the window's right edge; that part is nowhere.
    LONG right = std::min<LONG>(client_rect.right, window.right - window.left);
    for (LONG y = client_rect.top; y < client_rect.bottom; ++y) {
      for (LONG x = client_rect.left; x < right; ++x) {
        if (screen_pixel(origin.x + x, origin.y + y) != pixel(x, y)) {
          return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is covered";
        }
      }
    }
    return "";
  }
};

TEST_F(FaceOnScreenTest, StripAndSilencedIconShowAndNoGreyIsLeft) {
  const ScreenCase screens[] = {{240, 320, 5}, {240, 320, 4}, {176, 220, 5},
                                {176, 220, 4}, {320, 240, 5}, {320, 240, 4}};
  for (const ScreenCase& screen : screens) {
    SCOPED_TRACE(::testing::Message()
                 << screen.width << "x" << screen.height << " os " << screen.os_major);
    start(screen, "2026-12-22T23:47:00.000");
    Settings.Silenced = TRUE;
    Settings._24HourTime = FALSE;
    repaint();
    corv::display::present_now();

    const ClockLayoutRecord& layout = ClockLayout;
    LONG strip_x = ScreenClass == 1    ? layout.AreaLeft + 21
                   : ScreenClass == -1 ? layout.AreaLeft + 34
                                       : layout.AreaLeft;
    LONG strip_width = ScreenClass == 1 ? 200 : 180;
    RECT strip{strip_x, layout.ClockTop - 20, strip_x + strip_width, layout.ClockTop + 2};
    LONG icon_x = ScreenClass == -1 ? layout.AreaLeft - 2 : layout.AreaLeft + 2;
    LONG icon_y = ScreenClass == 0 ? layout.ClockTop - 10 : layout.ClockTop - 20;
    RECT icon{icon_x, icon_y, icon_x + 16, icon_y + 16};
    EXPECT_EQ(hidden_part(strip), "") << "AM/PM strip";
    EXPECT_EQ(hidden_part(icon), "") << "silenced icon";

    corv::display::ScreenLayout bars = corv::display::current_layout();
    int grey = 0;
    for (LONG y = bars.title_height; y < bars.height - bars.menu_height; ++y) {
      for (LONG x = 0; x < bars.width; ++x) grey += screen_pixel(x, y) == ClassGrey ? 1 : 0;
    }
    EXPECT_EQ(grey, 0);
    stop();
  }
}

}  // namespace
