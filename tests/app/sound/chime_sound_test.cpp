// The chime: played once, its end reported by a flag, its failures told to the user.
#include <gtest/gtest.h>

#include "app/sound/sound.h"
#include "app/sound/sound_layer_fixture.h"
#include "base/unicode.h"
#include "sound/sound_engine.h"
#include "corv/window.h"

namespace corv::testing {
namespace {

using ChimeSoundTest = SoundLayerTest;

TEST_F(ChimeSoundTest, PlaysOnceAndKeepsItsUserOfTheEngine) {
  std::u16string tone = make_tone("bell.wav", 0.2);
  ChimeEnded = 1;
  ASSERT_TRUE(ChimePlay(tone.c_str()));
  ASSERT_TRUE(wait_until([] { return ChimeEnded.load() != 0; }));
  EXPECT_EQ(lines_for("sound.play", tone).size(), 1u);
  ChimeClose();
  EXPECT_EQ(ChimeStream.load(), nullptr);
  EXPECT_EQ(lines_for("sound.close", tone).size(), 1u);
  // Only the chime test of the chime dialog gives the user back.
  EXPECT_EQ(SoundOpenCount, 1);
  EXPECT_TRUE(log_lines("msgbox").empty());
}

TEST_F(ChimeSoundTest, AMissingFileIsToldSixTimesWithItsPathThenOnceAsUnplayable) {
  const std::u16string missing = u"\\My Documents\\Звонки\\нет.wav";
  EXPECT_FALSE(ChimePlay(missing.c_str()));
  std::vector<std::string> boxes = log_lines("msgbox");
  ASSERT_EQ(boxes.size(), 7u);
  for (size_t index = 0; index < 6; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(json_field(boxes[index], "text"), to_utf8(missing));
    EXPECT_EQ(json_field(boxes[index], "caption"), "Неудалось");
    EXPECT_EQ(json_number(boxes[index], "type"), static_cast<int64_t>(MB_OK));
    EXPECT_NE(boxes[index].find("\"owner\":false"), std::string::npos) << boxes[index];
  }
  EXPECT_EQ(json_field(boxes[6], "text"), "Невозможно проиграть!");
  EXPECT_EQ(json_field(boxes[6], "caption"), "Error");
  EXPECT_EQ(json_number(boxes[6], "type"), static_cast<int64_t>(MB_ICONWARNING));
  EXPECT_EQ(lines_for("sound.open", missing).size(), 6u);
  EXPECT_EQ(ChimeStream.load(), nullptr);
  EXPECT_EQ(ChimeEnded.load(), 0);
}

// The output went away after the engine started: the stream opens but does not play, so
// its end would never come. Nothing is left open for the end that a caller would wait for.
TEST_F(ChimeSoundTest, AStreamThatDoesNotStartPlayingIsClosedAndReportedAsNotPlaying) {
  std::u16string tone = make_tone("bell.wav", 0.2);
  ASSERT_TRUE(SoundSystemOpen());
  ASSERT_TRUE(wait_until([] { return !sound::Engine::instance().output_running(); }));
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(ChimePlay(tone.c_str()));
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  EXPECT_EQ(ChimeStream.load(), nullptr);
  EXPECT_EQ(lines_for("sound.close", tone).size(), 1u);
  EXPECT_TRUE(log_lines("msgbox").empty());
}

}  // namespace
}  // namespace corv::testing
