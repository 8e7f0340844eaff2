// The chime player with a sound output that takes the chime and never plays it to its end
// (the disk driver waiting far longer than any sound between its writes, as a stalled or
// lost audio device does): it still registers the next chime and ends.
#include <cstdlib>
#include <string>

#include "base/unicode.h"
#include "corv/registry.h"
#include "e2e/e2e_fixture.h"
#include "notify/notification_store.h"

namespace corv::testing {
namespace {

constexpr const char16_t* kChimeProgram = u"\\IPSM\\Program Files\\Corvane\\Chime.exe";

class ChimeStallTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    device_.set_property("audio_driver", "disk");
    device_.set_property("audio_file", "/dev/null");
    // The chime player is started straight from here, so it sees this too.
    ::setenv("SDL_DISKAUDIODELAY", "1000000", 1);  // milliseconds between writes
  }
  void TearDown() override {
    EndToEndTest::TearDown();
    ::unsetenv("SDL_DISKAUDIODELAY");
  }
};

TEST_F(ChimeStallTest, AChimeWhoseEndNeverComesStillRegistersTheNextOneAndEnds) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T14:00:01"}), 0);
  ASSERT_EQ(corv({"reg", "set", "Software\\Marlstone\\Corvane", "Chime", "dword", "1"}), 0);

  DWORD chime = start(kChimeProgram, nullptr);
  ASSERT_NE(chime, 0u);
  EXPECT_EQ(wait_for_exit(chime, 60000), 0) << "the chime player still waits for the end";

  ASSERT_FALSE(lines_of("sound.play", "Chime").empty()) << "the chime never started";
  EXPECT_TRUE(lines_of("sound.end", "Chime").empty()) << "the output did play to the end";
  int pending = 0;
  for (const auto& row : notify::NotificationStore().pending()) {
    if (row.arguments == u"/ID:255") {
      ++pending;
      EXPECT_EQ(row.start_local, "2026-12-22T15:00:01.000");
    }
  }
  EXPECT_EQ(pending, 1);
}

}  // namespace
}  // namespace corv::testing
