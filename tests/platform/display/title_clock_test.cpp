// The title bar's clock follows the device clock: at the minute, and at once when another
// program sets the device's time or zone.
#include <gtest/gtest.h>

#include <vector>

#include "corv/datetime.h"
#include "corv/locale_info.h"
#include "display/screen.h"
#include "display/screen_state.h"
#include "platform/display/display_fixture.h"

namespace corv::testing {
namespace {

constexpr COLORREF Green = RGB(0, 160, 0);
constexpr int TitleHeight = 26;

class TitleClockTest : public DisplayTest {
 protected:
  // The screen alone is watched here; no service needs to hear of the changes.
  TitleClockTest() { device_.set_property("notification_service", "off"); }

  // The title bar, the program's title at its left and the time at its right.
  static std::vector<COLORREF> bar_pixels() {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < TitleHeight; ++y) {
      for (int x = 0; x < 240; ++x) pixels.push_back(screen_pixel(x, y));
    }
    return pixels;
  }
  static std::u16string time_now() {
    WCHAR text[32] = {};
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, text, 32);
    return text;
  }
  static std::u16string time_shown() {
    display::present_now();
    return display::screen_state().time_shown;
  }
};

TEST_F(TitleClockTest, ShowsTheTimeThatCorvTimeSetGaveAtOnce) {
  device_.set_property("clock_frozen", "2026-12-22T09:41:10.000");
  make_painter(Green);
  pump();
  const std::vector<COLORREF> at_09_41 = bar_pixels();

  // A time as wide as the one before redraws and sends the bar's right end, not the bar.
  display::reset_present_stats();
  ASSERT_EQ(corv({"time", "set", "2026-12-22T07:05:00"}).exit_code, 0);
  EXPECT_TRUE(wait_for([&] { return bar_pixels() != at_09_41; }, 10))
      << "the title bar still shows 09:41";
  EXPECT_EQ(time_shown(), time_now());
  const RECT sent = bounds_of(display::present_stats().last);
  EXPECT_GE(sent.left, 160) << describe(sent);
  EXPECT_LE(sent.bottom, TitleHeight) << describe(sent);

  // Back at 09:41, the bar is exactly as it was drawn whole, title and all.
  ASSERT_EQ(corv({"time", "set", "2026-12-22T09:41:00"}).exit_code, 0);
  EXPECT_TRUE(wait_for([&] { return bar_pixels() == at_09_41; }, 10))
      << "the title bar does not show 09:41 again as it was";
}

// A running clock: the zone moves it by hours, and the minute turns on time.
TEST_F(TitleClockTest, FollowsAZoneChangeAndTheMinuteOfARunningClock) {
  device_.set_property("time_zone", "Europe/Moscow");
  make_painter(Green);
  pump();
  const std::u16string in_moscow = time_shown();
  EXPECT_EQ(in_moscow, time_now());

  ASSERT_EQ(corv({"tz", "set", "Asia/Tokyo"}).exit_code, 0);
  EXPECT_TRUE(wait_for([&] { return time_shown() != in_moscow; }, 10));
  EXPECT_EQ(time_shown(), time_now());

  // Half a second before a minute: the title bar has the next one soon after.
  ASSERT_EQ(corv({"time", "set", "2026-12-22T23:58:59"}).exit_code, 0);
  ASSERT_TRUE(wait_for([&] { return time_shown() == time_now(); }, 10));
  EXPECT_TRUE(wait_for([&] { return time_shown() != u"23:58"; }, 5)) << "the minute did not turn";
  EXPECT_EQ(time_shown(), time_now());
}

}  // namespace
}  // namespace corv::testing
