// Whether a program opens a host window: the device's headless switch holds for every
// program of the device, whoever started it; CORV_HEADLESS=1 still holds for one program
// started from a shell; otherwise a display in the environment is used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "display/backend.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {

// Sets or clears an environment variable for the object's life.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(HeadlessSwitchTest, TheDevicesSwitchThenTheShellsThenTheDisplayDecide) {
  TestDevice device;
  struct Case {
    const char* display;        // DISPLAY, or none
    const char* headless;       // device.conf's headless
    const char* corv_headless;  // CORV_HEADLESS, or none
    bool wanted;
  };
  const Case cases[] = {
      {":57", "1", nullptr, false},  // a test's device, started by the service with a display
      {":57", "0", nullptr, true},  {":57", "0", "1", false},  // a user's shell asks for no window
      {":57", "0", "0", true},      {nullptr, "0", nullptr, false},
  };
  ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string("DISPLAY=") + (row.display ? row.display : "(none)") +
                 " headless=" + row.headless +
                 " CORV_HEADLESS=" + (row.corv_headless ? row.corv_headless : "(none)"));
    ScopedVariable display("DISPLAY", row.display);
    ScopedVariable shell("CORV_HEADLESS", row.corv_headless);
    device.set_property("headless", row.headless);
    EXPECT_EQ(display::display_wanted(), row.wanted);
  }
}

}  // namespace
}  // namespace corv::testing
