// Device power, the idle timer and the version record.
#include "corv/power.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/device_log.h"
#include "power/idle_timer.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {

// Each test gets its own TestDevice, and the assertions read the device's files back from disk
// instead of trusting return values alone.
class PowerTest : public ::testing::Test {
 protected:
  std::string read(const std::filesystem::path& path) const {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  // The search moves on by one character, so overlapping matches count too: "aa" is found twice in
  // "aaa".
  size_t count(const std::string& text, const std::string& part) const {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++found;
    return found;
  }
  TestDevice device_;
};

// The state may come as a flag with no name or as a name with no flag; with neither, the call is
// refused.
TEST_F(PowerTest, SetSystemPowerStateRecordsAndLogsTheState) {
  EXPECT_EQ(SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE), ERROR_SUCCESS);
  EXPECT_NE(read(device_.folder() / "device.conf").find("power_state = on"), std::string::npos);
  std::string log = read(log_file_path());
  EXPECT_NE(log.find("\"ev\":\"power.set\",\"state\":\"on\""), std::string::npos) << log;

  // The name is given as "Suspend" and is recorded in lower case.
  EXPECT_EQ(SetSystemPowerState(u"Suspend", 0, 0), ERROR_SUCCESS);
  EXPECT_NE(read(device_.folder() / "device.conf").find("power_state = suspend"),
            std::string::npos);
  EXPECT_EQ(SetSystemPowerState(nullptr, 0, POWER_FORCE),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(PowerTest, IdleTimerResetIsLoggedAtMostOnceAMinute) {
  // Five resets in a row leave one log line, while the time of the last reset is still kept.
  for (int reset = 0; reset < 5; ++reset) SystemIdleTimerReset();
  EXPECT_EQ(count(read(log_file_path()), "\"ev\":\"power.idle_reset\""), 1u);
  EXPECT_TRUE(last_idle_timer_reset().has_value());
}

TEST_F(PowerTest, VersionRecordCarriesTheDeviceFlavour) {
  // The property changes between two calls in one process, so the version must follow the device's
  // current setting.
  for (int major : {5, 4}) {
    device_.set_property("os_major", std::to_string(major));
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExW(&version));
    EXPECT_EQ(version.dwMajorVersion, static_cast<DWORD>(major));
    EXPECT_EQ(version.dwMinorVersion, 1u);
    EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_CE);
    EXPECT_EQ(version.szCSDVersion[0], u'\0');
  }
  OSVERSIONINFOW short_record{};
  // The caller states the record's size before the call; one byte too few makes it fail.
  short_record.dwOSVersionInfoSize = sizeof short_record - 1;
  EXPECT_FALSE(GetVersionExW(&short_record));
}

}  // namespace
}  // namespace corv::testing
