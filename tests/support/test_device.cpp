#include "support/test_device.h"

#include <unistd.h>

#include <cstdlib>

#include "base/device.h"

namespace corv::testing {

TestDevice::TestDevice() {
  if (const char* previous = std::getenv("CORV_DEVICE")) {
    previous_device_ = previous;
    had_previous_ = true;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "corv-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  folder_ = made != nullptr ? std::filesystem::path(made) : std::filesystem::path(pattern);
  ::setenv("CORV_DEVICE", folder_.c_str(), 1);
  ensure_device_folder();
  // Tests never open windows on the developer's display, whichever program of the device
  // opens one; the SDL test asks for one itself.
  set_property("headless", "1");
}

TestDevice::~TestDevice() {
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
  if (had_previous_) {
    ::setenv("CORV_DEVICE", previous_device_.c_str(), 1);
  } else {
    ::unsetenv("CORV_DEVICE");
  }
}

void TestDevice::set_property(const std::string& key, const std::string& value) {
  set_device_property(key, value);
}

std::filesystem::path testdata_folder() {
  std::filesystem::path folder =
      std::filesystem::path(CORV_SOURCE_DIR) / ".." / "shared" / "testdata";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return {};
  return std::filesystem::weakly_canonical(folder, error);
}

}  // namespace corv::testing
