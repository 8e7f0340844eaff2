// A throw-away device for one test: a temporary folder that CORV_DEVICE names while the
// object lives. When it ends, so does the device's notification service, if one runs.
#pragma once

#include <filesystem>
#include <string>

namespace corv::testing {

class TestDevice {
 public:
  TestDevice();
  ~TestDevice();
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path root() const { return folder_ / "root"; }
  void set_property(const std::string& key, const std::string& value);

 private:
  std::filesystem::path folder_;
  std::string previous_device_;
  bool had_previous_ = false;
};

// shared/testdata beside the project, or empty when it is absent (a user's fresh clone).
std::filesystem::path testdata_folder();

}  // namespace corv::testing

// Skips the test with a clear message when shared/testdata is not there.
#define CORV_REQUIRE_TESTDATA()                                                      \
  do {                                                                               \
    if (corv::testing::testdata_folder().empty())                                    \
      GTEST_SKIP() << "shared/testdata not found beside the project (../shared); "   \
                      "these tests read the real sample files from there";           \
  } while (0)
