// The rate the output runs at: a stream that sounds alone has the output at its own rate,
// so nothing converts it; a stream that joins a running output converts to its rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sound/sound_fixture.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

// The rates of the output's openings so far, from their log lines.
std::vector<int> output_rates() {
  std::vector<int> rates;
  for (const std::string& line : log_lines("sound.output")) {
    if (line.find("\"ok\":true") == std::string::npos) continue;
    rates.push_back(static_cast<int>(json_number(line, "rate").value_or(0)));
  }
  return rates;
}

struct AloneCase {
  int rate;
};

class OutputRateTest : public SoundTest, public ::testing::WithParamInterface<AloneCase> {};

// FSOUND_Init has just opened the output at the device's rate (48000 on the disk driver):
// each of these plays while it still runs.
TEST_P(OutputRateTest, AStreamAloneHasTheOutputAtItsOwnRateAndPlaysWhole) {
  const int rate = GetParam().rate;
  FSOUND_STREAM* stream = open(make_tone("alone.wav", rate, 0.3, 0.5));
  ASSERT_NE(stream, nullptr);
  EndRecorder recorder;
  FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder);
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
  EXPECT_EQ(sound::Engine::instance().output_rate(), rate);
  ASSERT_TRUE(recorder.wait_for(1));
  Recording recording = stop_engine();
  ASSERT_FALSE(output_rates().empty());
  EXPECT_EQ(output_rates().back(), rate);
  // Unconverted, every frame of the file comes out as it is: a sine at 440 Hz, of which
  // only the rare sample next to a zero crossing is below the audible threshold.
  const double frames = 0.3 * rate;
  EXPECT_NEAR(static_cast<double>(recording.audible_frames()), frames, frames * 0.01);
  EXPECT_NEAR(recording.peak(0), 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Rates, OutputRateTest,
                         ::testing::Values(AloneCase{22050}, AloneCase{44100}, AloneCase{48000},
                                           AloneCase{11025}));

TEST_F(SoundTest, AStreamJoiningARunningOutputIsConvertedToItsRate) {
  EndRecorder first_end;
  FSOUND_STREAM* first = open(make_tone("first.wav", 44100, 0.6, 0.25));
  ASSERT_NE(first, nullptr);
  FSOUND_Stream_SetEndCallback(first, &EndRecorder::callback, &first_end);
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, first), 0);
  ASSERT_TRUE(eventually([&] { return state(first).frames_rendered > 0; }));
  EndRecorder second_end;
  FSOUND_STREAM* second = open(make_tone("second.wav", 22050, 0.2, 0.25, 660.0));
  ASSERT_NE(second, nullptr);
  FSOUND_Stream_SetEndCallback(second, &EndRecorder::callback, &second_end);
  const size_t openings = output_rates().size();
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, second), 0);
  EXPECT_EQ(output_rates().size(), openings) << "the output was opened again under a stream";
  EXPECT_EQ(sound::Engine::instance().output_rate(), 44100);
  ASSERT_TRUE(second_end.wait_for(1));
  // The joining stream's length counts in output frames: 0.2 s at 44100.
  EXPECT_NEAR(static_cast<double>(state(second).frames_rendered), 0.2 * 44100, 0.2 * 44100 * 0.01);
  ASSERT_TRUE(first_end.wait_for(1));
  Recording recording = stop_engine();
  // Both together reach their sum; the first alone is heard for all of its 0.6 s.
  EXPECT_GT(recording.peak(0), 0.4f);
  EXPECT_NEAR(static_cast<double>(recording.audible_frames()), 0.6 * 44100, 0.6 * 44100 * 0.01);
}

}  // namespace
}  // namespace corv::testing
