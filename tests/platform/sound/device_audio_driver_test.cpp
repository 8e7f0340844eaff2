// The sound output a device's programs use is the device's switch (device.conf's
// audio_driver and audio_file), whatever the environment of a program says: the
// notification service passes no test's SDL_AUDIODRIVER on, and a stale one must not win.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sound/sound_fixture.h"

namespace corv::testing {
namespace {
namespace fs = std::filesystem;

TEST_F(SoundTest, TheDevicesAudioDriverWinsOverTheEnvironment) {
  stop_engine();
  struct Case {
    const char* driver;
    const char* file;  // below the device folder, for the disk driver
  };
  const Case cases[] = {{"dummy", ""}, {"disk", "device.raw"}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.driver);
    device_.set_property("audio_driver", row.driver);
    if (*row.file != 0) device_.set_property("audio_file", (device_.folder() / row.file).string());
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ::setenv("SDL_DISKAUDIOFILE", (device_.folder() / "environment.raw").c_str(), 1);
    EXPECT_TRUE(FSOUND_Init(22050, 32, 0)) << "the environment's driver was used";
    if (*row.file != 0) {
      EXPECT_TRUE(fs::exists(device_.folder() / row.file));
    }
    EXPECT_FALSE(fs::exists(device_.folder() / "environment.raw"));
    FSOUND_Close();
  }
}

}  // namespace
}  // namespace corv::testing
