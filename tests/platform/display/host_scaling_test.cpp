// How the device's screen is fitted into the host window, and the device.conf properties
// that ask for it.
#include "display/host_scaling.h"

#include <gtest/gtest.h>

#include "base/device.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {

TEST(HostScaling, TheLargestWholeFactorThatFitsCentredOnBlack) {
  struct Case {
    SIZE host;
    SIZE screen;
    display::HostPlacement expected;
  };
  const Case cases[] = {
      {{480, 640}, {240, 320}, {2, 0, 0}},       // a window of twice the screen
      {{1920, 1080}, {240, 320}, {3, 600, 60}},  // height decides: 960 of 1080
      {{1920, 1080}, {320, 240}, {4, 320, 60}},  // landscape: 1280 x 960
      {{1366, 768}, {176, 220}, {3, 419, 54}},
      {{200, 300}, {240, 320}, {1, 0, 0}},  // smaller than the screen: never below 1
  };
  for (const Case& row : cases) {
    display::HostPlacement placed = display::place_in_host(row.host, row.screen);
    EXPECT_EQ(placed.factor, row.expected.factor) << row.host.cx << "x" << row.host.cy;
    EXPECT_EQ(placed.left, row.expected.left) << row.host.cx << "x" << row.host.cy;
    EXPECT_EQ(placed.top, row.expected.top) << row.host.cx << "x" << row.host.cy;
  }
}

TEST(HostScaling, BrightnessScalesEveryChannelValue) {
  struct Case {
    double brightness;
    uint8_t of_255;
    uint8_t of_100;
  };
  for (const Case& row : {Case{1.0, 255, 100}, Case{0.5, 128, 50}, Case{0.1, 26, 10}}) {
    std::array<uint8_t, 256> table = display::brightness_table(row.brightness);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], row.of_255) << row.brightness;
    EXPECT_EQ(table[100], row.of_100) << row.brightness;
  }
}

// Values outside the limits are refused (logged) and the defaults kept.
TEST(HostScaling, DeviceConfTakesScaleAutoFullscreenAndBrightnessWithinLimits) {
  struct Case {
    const char* key;
    const char* value;
    bool scale_auto;
    bool fullscreen;
    double brightness;
  };
  const Case cases[] = {
      {"scale", "auto", true, false, 1.0},      {"scale", "3", false, false, 1.0},
      {"fullscreen", "1", false, true, 1.0},    {"fullscreen", "yes", false, false, 1.0},
      {"brightness", "0.3", false, false, 0.3}, {"brightness", "0.05", false, false, 1.0},
      {"brightness", "1.5", false, false, 1.0}, {"brightness", "dim", false, false, 1.0},
  };
  for (const Case& row : cases) {
    TestDevice device;
    device.set_property(row.key, row.value);
    DeviceConfig config = device_config();
    SCOPED_TRACE(::testing::Message() << row.key << " = " << row.value);
    EXPECT_EQ(config.scale_auto, row.scale_auto);
    EXPECT_EQ(config.fullscreen, row.fullscreen);
    EXPECT_DOUBLE_EQ(config.brightness, row.brightness);
  }
}

}  // namespace
}  // namespace corv::testing
