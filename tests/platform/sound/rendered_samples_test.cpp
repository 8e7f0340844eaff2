// What reaches the output, sample by sample: a stream alone comes out exactly as decoded
// (every frame, once, in order), scaled by the volume and clamped to full scale; streams
// playing together are summed, also where one ends inside a block; and after a beep the
// ring finds short blocks, without the music ever being interrupted.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "corv/wave_audio.h"
#include "platform/sound/sound_fixture.h"
#include "sound/clamp_samples.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

constexpr int kRate = 44100;

// Writes interleaved samples (`channels` per frame) as a WAV of the given sample format
// into My Documents and returns its device path.
std::string write_wav(TestDevice& device, const std::string& name, int channels, int format,
                      const std::vector<float>& samples) {
  std::filesystem::path host = device.root() / "My Documents" / name;
  std::filesystem::create_directories(host.parent_path());
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | format;
  SNDFILE* file = sf_open(host.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (file == nullptr) return {};
  // Float files keep what they are given, values beyond full scale included.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
  sf_close(file);
  return "\\My Documents\\" + name;
}

// The samples of a file as the decoder gives them, to compare the output with.
std::vector<float> decoded(TestDevice& device, const std::string& name) {
  SF_INFO info{};
  SNDFILE* file = sf_open((device.root() / "My Documents" / name).c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

// Index of the first frame with a sound on either side, or the frame count.
size_t first_sounding_frame(const Recording& recording) {
  size_t frame = 0;
  while (frame < recording.frames() && recording.samples[2 * frame] == 0.0f &&
         recording.samples[2 * frame + 1] == 0.0f) {
    ++frame;
  }
  return frame;
}

struct AloneCase {
  const char* name;
  int channels;
  int format;
  DWORD volume;
};

class StreamAloneTest : public SoundTest, public ::testing::WithParamInterface<AloneCase> {};

// An odd length, so that the sound ends inside a block, and a pattern that differs from
// frame to frame and between the sides, so that a frame dropped, repeated or swapped shows.
// The float file also holds samples beyond full scale and a NaN.
TEST_P(StreamAloneTest, EveryFrameComesOutOnceScaledAndClamped) {
  const AloneCase& row = GetParam();
  constexpr size_t kFrames = 30011;
  const bool is_float = row.format == SF_FORMAT_FLOAT;
  std::vector<float> samples;
  for (size_t frame = 0; frame < kFrames; ++frame) {
    // Never 0 on the left, so that the first frame marks where the sound starts.
    const float left = static_cast<float>((frame * 7919) % 30000 + 100) / 32768.0f;
    samples.push_back(left);
    if (row.channels == 2)
      samples.push_back(-static_cast<float>((frame * 104729) % 32000) / 32768.0f);
  }
  if (is_float) {
    for (size_t frame = 97; frame < kFrames; frame += 997) {
      samples[frame * 2] = 1.75f;
      samples[frame * 2 + 1] = -3.0f;
    }
    samples[5001 * 2 + 1] = std::numeric_limits<float>::quiet_NaN();
  }
  const std::string name = std::string(row.name) + ".wav";
  const std::string path = write_wav(device_, name, row.channels, row.format, samples);
  const std::vector<float> file = decoded(device_, name);
  ASSERT_EQ(file.size(), samples.size());

  ASSERT_EQ(waveOutSetVolume(nullptr, row.volume), MMSYSERR_NOERROR);
  FSOUND_STREAM* stream = open(path);
  ASSERT_NE(stream, nullptr);
  EndRecorder recorder;
  FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder);
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
  ASSERT_TRUE(recorder.wait_for(1));
  Recording recording = stop_engine();

  const float gain = sound::volume_gain(row.volume);
  const size_t start = first_sounding_frame(recording);
  ASSERT_GE(recording.frames(), start + kFrames) << "frames are missing";
  size_t wrong = 0;
  size_t first_wrong = kFrames;
  for (size_t frame = 0; frame < kFrames; ++frame) {
    for (int side = 0; side < 2; ++side) {
      const float source = file[frame * row.channels + (row.channels == 2 ? side : 0)];
      const float expected = sound::clamp_sample(source) * gain;
      if (recording.samples[2 * (start + frame) + side] != expected) {
        if (wrong++ == 0) first_wrong = frame;
      }
    }
  }
  EXPECT_EQ(wrong, 0u) << "first wrong frame " << first_wrong;
  // Nothing follows but the silence of the drain.
  EXPECT_EQ(first_sounding_frame(Recording{std::vector<float>(
                recording.samples.begin() + 2 * (start + kFrames), recording.samples.end())}),
            recording.frames() - start - kFrames);
}

INSTANTIATE_TEST_SUITE_P(Files, StreamAloneTest,
                         ::testing::Values(AloneCase{"stereo16_full", 2, SF_FORMAT_PCM_16, 0xFFFF},
                                           AloneCase{"stereo16_half", 2, SF_FORMAT_PCM_16, 0x8000},
                                           AloneCase{"mono16_half", 1, SF_FORMAT_PCM_16, 0x8000},
                                           AloneCase{"float_full", 2, SF_FORMAT_FLOAT, 0xFFFF},
                                           AloneCase{"float_quarter", 2, SF_FORMAT_FLOAT, 0x4000}),
                         [](const ::testing::TestParamInfo<AloneCase>& info) {
                           return info.param.name;
                         });

// Two steady levels, the first one short on channel 0 and the second long on channel 1:
// the first ends inside a block, after which the second alone must follow. Every frame is
// one of the four sums, and each stream is heard for exactly its own length.
struct TogetherCase {
  DWORD volume;
  float short_level;
  float long_level;
};

class StreamsTogetherTest : public SoundTest, public ::testing::WithParamInterface<TogetherCase> {};

TEST_P(StreamsTogetherTest, AreSummedFrameByFrameAndClampedWhereTheSumIsTooLoud) {
  const TogetherCase& row = GetParam();
  constexpr size_t kShortFrames = 20011;
  constexpr size_t kLongFrames = 200003;
  const std::string short_path = write_wav(device_, "short.wav", 1, SF_FORMAT_PCM_16,
                                           std::vector<float>(kShortFrames, row.short_level));
  const std::string long_path = write_wav(device_, "long.wav", 1, SF_FORMAT_PCM_16,
                                          std::vector<float>(kLongFrames, row.long_level));
  ASSERT_EQ(waveOutSetVolume(nullptr, row.volume), MMSYSERR_NOERROR);
  FSOUND_STREAM* short_stream = open(short_path);
  FSOUND_STREAM* long_stream = open(long_path);
  ASSERT_NE(short_stream, nullptr);
  ASSERT_NE(long_stream, nullptr);
  EndRecorder ends;
  FSOUND_Stream_SetEndCallback(short_stream, &EndRecorder::callback, &ends);
  FSOUND_Stream_SetEndCallback(long_stream, &EndRecorder::callback, &ends);
  ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, short_stream), 0);
  ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, long_stream), 1);
  ASSERT_TRUE(ends.wait_for(2));
  Recording recording = stop_engine();

  // The levels as 16-bit samples hold them.
  const float gain = sound::volume_gain(row.volume);
  const float short_alone = decoded(device_, "short.wav").at(0) * gain;
  const float long_alone = decoded(device_, "long.wav").at(0) * gain;
  const float both = sound::clamp_sample(short_alone + long_alone);
  size_t short_heard = 0;
  size_t long_heard = 0;
  size_t other = 0;
  for (size_t frame = 0; frame < recording.frames(); ++frame) {
    const float left = recording.samples[2 * frame];
    if (left != recording.samples[2 * frame + 1]) {
      ++other;
    } else if (left == both) {
      ++short_heard;
      ++long_heard;
    } else if (left == short_alone) {
      ++short_heard;
    } else if (left == long_alone) {
      ++long_heard;
    } else if (left != 0.0f) {
      ++other;
    }
  }
  EXPECT_EQ(other, 0u) << "frames that are none of the sums";
  EXPECT_EQ(short_heard, kShortFrames);
  EXPECT_EQ(long_heard, kLongFrames);
}

INSTANTIATE_TEST_SUITE_P(Levels, StreamsTogetherTest,
                         ::testing::Values(TogetherCase{0xFFFF, 0.25f, 0.5f},
                                           TogetherCase{0xFFFF, 0.625f, 0.5f},
                                           TogetherCase{0x8000, 0.625f, 0.5f}));

// The block of the output's last opening, from its log line.
int last_output_block() {
  int block = 0;
  for (const std::string& line : log_lines("sound.output")) {
    if (line.find("\"ok\":true") != std::string::npos) {
      block = static_cast<int>(json_number(line, "block").value_or(0));
    }
  }
  return block;
}

size_t output_openings() { return log_lines("sound.output").size(); }

// A looping tone, as sleep music, playing on an output of long blocks.
class MusicThenRingTest : public SoundTest {
 protected:
  void play_music() {
    music_ = open(write_wav(device_, "music.wav", 1, SF_FORMAT_PCM_16,
                            std::vector<float>(kMusicFrames, 0.25f)),
                  FSOUND_NORMAL | FSOUND_LOOP_NORMAL);
    ASSERT_NE(music_, nullptr);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, music_), 0);
    ASSERT_TRUE(eventually([&] { return state(music_).loops >= 2; }));
    ASSERT_GT(last_output_block(), 512);
  }
  // The ring joins the output as it runs, and is heard.
  void ring_joins() {
    const size_t openings = output_openings();
    FSOUND_STREAM* ring = open(write_wav(device_, "ring.wav", 1, SF_FORMAT_PCM_16,
                                         std::vector<float>(kMusicFrames, 0.5f)));
    ASSERT_NE(ring, nullptr);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, ring), 0);
    EXPECT_EQ(output_openings(), openings) << "the ring opened the output again";
    EXPECT_TRUE(eventually([&] { return !state(ring).playing; }));
  }

  static constexpr size_t kMusicFrames = 4410;
  FSOUND_STREAM* music_ = nullptr;
};

// As the alarm does: the music stops, the beep plays, and the ring follows a second later.
TEST_F(MusicThenRingTest, AfterTheMusicStopsTheBeepLeavesShortBlocksForTheRing) {
  play_music();
  FSOUND_Stream_Stop(music_);
  ASSERT_TRUE(sound::Engine::instance().beep());
  EXPECT_TRUE(
      eventually([] { return last_output_block() <= 512; }, std::chrono::milliseconds(1000)))
      << "a joining ring would wait for a long block";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(sound::Engine::instance().output_running());
  ring_joins();
}

// A beep while the music plays on never interrupts it.
TEST_F(MusicThenRingTest, ABeepOverPlayingMusicLeavesTheOutputAsItIs) {
  play_music();
  const size_t openings = output_openings();
  ASSERT_TRUE(sound::Engine::instance().beep());
  const uint64_t after_beep = state(music_).frames_rendered;
  ASSERT_TRUE(
      eventually([&] { return state(music_).frames_rendered > after_beep + 20 * kMusicFrames; }));
  EXPECT_EQ(output_openings(), openings);
  EXPECT_TRUE(state(music_).playing);
  ring_joins();
  FSOUND_Stream_Stop(music_);
}

}  // namespace
}  // namespace corv::testing
