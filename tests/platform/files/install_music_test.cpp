// corv install links the device's "My Music" to the user's music folder, as a user's
// XDG settings name it, and only where the device has none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/host_program.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {
namespace fs = std::filesystem;

const std::string kDeviceCommand = CORV_BUILD_DIR "/tools/corv-device";

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(InstallMusicLink, MyMusicShowsTheUsersMusicFolderWhenTheDeviceHasNone) {
  struct Case {
    const char* what;
    const char* user_dirs;  // user-dirs.dirs, or null for none
    const char* make;       // a folder below the home folder to make, or null
    const char* own;        // a "My Music" the device has already, or null
    const char* linked;     // the folder below home that My Music should show, or null
  };
  const Case kCases[] = {
      {"no settings: ~/Music", nullptr, "Music", nullptr, "Music"},
      {"the folder the settings name",
       "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Музыка\"\n", "Музыка", nullptr,
       "Музыка"},
      {"an absolute folder", "XDG_MUSIC_DIR=\"@HOME@/abs/tunes\"\n", "abs/tunes", nullptr,
       "abs/tunes"},
      {"switched off: the home folder itself", "XDG_MUSIC_DIR=\"$HOME/\"\n", "Music", nullptr,
       nullptr},
      {"no such folder", nullptr, nullptr, nullptr, nullptr},
      {"the device's own is kept, whatever its case", nullptr, "Music", "my music", nullptr},
  };
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.what);
    TestDevice device;
    fs::path home = device.folder() / "home";
    fs::create_directories(home / ".config");
    ScopedVariable home_variable("HOME", home.string());
    ScopedVariable config_variable("XDG_CONFIG_HOME", (home / ".config").string());
    if (row.user_dirs != nullptr) {
      std::string text = row.user_dirs;
      if (size_t at = text.find("@HOME@"); at != std::string::npos) text.replace(at, 6, home);
      write_host_file(home / ".config" / "user-dirs.dirs", text);
    }
    if (row.make != nullptr) write_host_file(home / row.make / "song.mp3", "music");
    if (row.own != nullptr) fs::create_directories(device.root() / "My Documents" / row.own);

    fs::path output = device.folder() / "output.txt";
    ASSERT_EQ(run_host_program({kDeviceCommand, "install"}, output), 0) << read_host_file(output);
    fs::path my_music = device.root() / "My Documents" / "My Music";
    if (row.linked != nullptr) {
      ASSERT_TRUE(fs::is_symlink(my_music)) << read_host_file(output);
      EXPECT_EQ(fs::read_symlink(my_music), home / row.linked);
      EXPECT_TRUE(fs::exists(my_music / "song.mp3"));
      // A second install keeps the link as it is.
      ASSERT_EQ(run_host_program({kDeviceCommand, "install"}, output), 0) << read_host_file(output);
      EXPECT_EQ(fs::read_symlink(my_music), home / row.linked);
    } else {
      EXPECT_FALSE(fs::is_symlink(my_music));
    }
    if (row.own != nullptr) {
      EXPECT_TRUE(fs::is_directory(device.root() / "My Documents" / row.own));
      EXPECT_FALSE(fs::is_symlink(device.root() / "My Documents" / row.own));
    }
    // The user's music folder holds nothing the installer made.
    if (row.make != nullptr) {
      EXPECT_EQ(std::distance(fs::directory_iterator(home / row.make), fs::directory_iterator()),
                1);
    }
  }
}

}  // namespace
}  // namespace corv::testing
