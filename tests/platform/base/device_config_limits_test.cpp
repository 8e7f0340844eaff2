// device.conf values beyond what the verbs accept are refused, named in the log, and the
// property keeps its default; none of them may bring the device down.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/device.h"
#include "corv/datetime.h"
#include "support/device_log_reader.h"
#include "support/host_program.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {

// One line of device.conf to be refused. The check is a function because the properties differ in
// type, and some cases look at two of them.
struct BadLine {
  const char* key;
  const char* value;
  // The property as the device then has it: its default.
  std::function<bool(const DeviceConfig&)> is_default;
};

// Each case gets its own device, so a logged line or setting from one case is not taken for
// another's.
class DeviceConfigLimitsTest : public ::testing::TestWithParam<BadLine> {
 protected:
  TestDevice device_;
};

TEST_P(DeviceConfigLimitsTest, IsRefusedNamedInTheLogAndKeepsTheDefault) {
  const BadLine& line = GetParam();
  device_.set_property(line.key, line.value);
  // The configuration is read before the log is searched, because it is reading device.conf that
  // logs a bad value.
  DeviceConfig config = device_config();
  EXPECT_TRUE(line.is_default(config));
  bool named = false;
  for (const std::string& logged : log_lines("device.conf.bad")) {
    // Key and value must match on the same line; a complaint about some other property does not
    // count.
    named = named ||
            (json_field(logged, "key") == line.key && json_field(logged, "value") == line.value);
  }
  EXPECT_TRUE(named) << "no device.conf.bad line for " << line.key << " = " << line.value;
}

// The two clock offsets are the limits of a signed 64-bit integer. They parse as numbers, so it
// takes a range check to refuse them. The screen cases test both sides, since one bad side must
// not disturb the other.
INSTANTIATE_TEST_SUITE_P(
    Values, DeviceConfigLimitsTest,
    ::testing::Values(
        BadLine{
            "screen_width", "100000",
            [](const DeviceConfig& c) { return c.screen_width == 240 && c.screen_height == 320; }},
        BadLine{
            "screen_height", "0",
            [](const DeviceConfig& c) { return c.screen_width == 240 && c.screen_height == 320; }},
        BadLine{"dpi", "-5", [](const DeviceConfig& c) { return c.dots_per_inch == 96; }},
        BadLine{"os_major", "7", [](const DeviceConfig& c) { return c.os_major_version == 5; }},
        BadLine{"code_page", "1252", [](const DeviceConfig& c) { return c.code_page == 65001u; }},
        BadLine{"clock_offset_ms", "9223372036854775807",
                [](const DeviceConfig& c) { return c.clock_offset_ms == 0; }},
        BadLine{"clock_offset_ms", "-9223372036854775808",
                [](const DeviceConfig& c) { return c.clock_offset_ms == 0; }},
        BadLine{"time_zone", "Europe/Moskow",
                [](const DeviceConfig& c) { return c.time_zone.empty(); }},
        BadLine{"locale", "xx-QQ", [](const DeviceConfig& c) { return c.locale == "ru-RU"; }},
        BadLine{"sound_profile", "loud",
                [](const DeviceConfig& c) { return c.sound_profile == "sound"; }}),
    [](const auto& info) {
      // The index keeps names unique where a key occurs twice: clock_offset_ms_5 and
      // clock_offset_ms_6. Other characters become underscores because GoogleTest accepts only
      // letters, digits and underscores in a name.
      std::string name = std::string(info.param.key) + "_" + std::to_string(info.index);
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// The counterpart to the refusals above: a huge offset that can still be shown must be kept, not
// cut back.
TEST(DeviceConfigOffsetTest, TheLargestOffsetsTheDeviceCanShowAreKept) {
  TestDevice device;
  // About 8,000 years ahead: the year 10000 and beyond still shows in the records.
  const std::string far_ahead = "252460800000000";
  // 2,922,000 days of 86,400,000 ms, which is 8,000 years of 365.25 days.
  device.set_property("clock_offset_ms", far_ahead);
  EXPECT_EQ(device_config().clock_offset_ms, 252460800000000);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 9999);
  // Replaces the accepted offset with one out of range. The year has to return to the host's,
  // which shows that the default applies and not the last good value.
  device.set_property("clock_offset_ms", "9223372036854775807");
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 2020);
  EXPECT_LE(now.wYear, 2100);
}

}  // namespace
}  // namespace corv::testing
