// The sleep player's track slot: its end handler, its stop flag and its open modes.
#include <gtest/gtest.h>

#include "app/sound/sleep_state.h"
#include "app/sound/sound.h"
#include "app/sound/sound_layer_fixture.h"
#include "corv/fsound.h"

namespace corv::testing {
namespace {

using SleepStreamTest = SoundLayerTest;

TEST_F(SleepStreamTest, ATrackEndsTheListUnlessStoppedAndASingleTrackLoops) {
  std::u16string tone = make_tone("track.wav", 0.1);
  char bytes[SoundPathBytes];
  ASSERT_TRUE(SoundPathToMultibyte(tone.c_str(), bytes));
  ASSERT_TRUE(SoundSystemOpen());

  ASSERT_TRUE(SleepStreamOpen(bytes, tone.c_str(), false));
  EXPECT_EQ(std::u16string(TrackTitle), u"track");
  FSOUND_Stream_Play(FSOUND_FREE, SleepStream.load());
  ASSERT_TRUE(wait_until([] { return SleepListEnded.load() != 0; }));
  SleepStreamClose();

  // A stop: the end handler has nothing to do.
  SleepListEnded = 0;
  ASSERT_TRUE(SleepStreamOpen(bytes, tone.c_str(), false));
  FSOUND_Stream_Play(FSOUND_FREE, SleepStream.load());
  SleepStreamStop();
  EXPECT_EQ(SleepStopping.load(), 1);
  SleepStreamClose();

  ASSERT_TRUE(SleepStreamOpen(bytes, tone.c_str(), true));
  EXPECT_EQ(json_number(lines_for("sound.open", tone).back(), "mode"),
            static_cast<int64_t>(FSOUND_NORMAL | FSOUND_LOOP_NORMAL));
  SleepStreamClose();
  EXPECT_EQ(SleepListEnded.load(), 0);
  SoundSystemClose();
}

}  // namespace
}  // namespace corv::testing
