// `corv install` onto the default device puts the clock in the desktop's launcher: a
// desktop entry that starts it and the clock's icon, in the user's XDG data folder. An
// install onto any other device (a test's, --device) leaves the desktop alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/host_program.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {

// Sets an environment variable (or unsets it, with nullopt) for its lifetime.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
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

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DesktopEntryTest, OnlyTheDefaultDeviceGetsALauncherEntryAndIcon) {
  TestDevice folder;
  const std::filesystem::path data = folder.folder() / "data";
  const std::filesystem::path entry = data / "applications" / "corvane.desktop";
  const std::filesystem::path icon = data / "icons" / "hicolor" / "64x64" / "apps" / "corvane.png";
  ScopedVariable data_home("XDG_DATA_HOME", data.string());
  ScopedVariable headless("CORV_HEADLESS", std::string("1"));

  {
    ScopedVariable named("CORV_DEVICE", (folder.folder() / "named").string());
    ASSERT_EQ(run_device_command({"install"}, folder.folder()).exit_code, 0);
    EXPECT_FALSE(std::filesystem::exists(entry)) << "a named device wrote a desktop entry";
    run_device_command({"stop"}, folder.folder());
  }

  ScopedVariable standard("CORV_DEVICE", std::nullopt);
  CommandRun install = run_device_command({"install"}, folder.folder());
  run_device_command({"stop"}, folder.folder());
  ASSERT_EQ(install.exit_code, 0) << install.error;
  std::string text = read_text(entry);
  const std::string expected_lines[] = {
      "[Desktop Entry]\n", "Type=Application\n",
      "Name=Corvane\n",    "Exec=\"" + std::string(CORV_BUILD_DIR) + "/tools/corv-device\" run\n",
      "Icon=corvane\n",    "StartupWMClass=corvane\n",
  };
  for (const std::string& line : expected_lines) {
    EXPECT_NE(text.find(line), std::string::npos) << "missing " << line << "in\n" << text;
  }
  // A PNG with transparency: signature, then IHDR with 64 x 64, 8 bits, colour type 6.
  std::string png = read_text(icon);
  ASSERT_GE(png.size(), 26u) << "no icon at " << icon;
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x40\0\0\0\x40", 8));
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
}

}  // namespace
}  // namespace corv::testing
