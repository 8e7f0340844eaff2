// The FSOUND stream engine on SDL's disk output: ends, levels, replays, loops, stops,
// closes, pauses and end callbacks that re-enter the engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "base/device.h"
#include "corv/wave_audio.h"
#include "platform/sound/sound_fixture.h"

namespace corv::testing {
namespace {

// Output frames a sound of `seconds` should give at the engine's output rate.
double expected_frames(double seconds) { return seconds * sound::Engine::instance().output_rate(); }

// A play reports its end through a callback on a third thread, neither the test's nor the engine's
// audio thread. The test then uses the closed handle again and measures how much sound was
// written.
TEST_F(SoundTest, ShortWavPlaysToItsEndAndReportsItOnTheNotifierThread) {
  std::string path = make_tone("tone.wav", 22050, 0.25, 0.5);
  FSOUND_STREAM* stream = open(path);
  ASSERT_NE(stream, nullptr);
  EndRecorder recorder;
  // The callback is set before the play, because the disk driver can finish a quarter of a second
  // of sound in milliseconds and the end could otherwise pass unseen.
  ASSERT_TRUE(FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder));
  int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
  EXPECT_GE(channel, 0);
  EXPECT_EQ(state(stream).channel, channel);

  ASSERT_TRUE(recorder.wait_for(1));
  EXPECT_NE(recorder.thread, std::this_thread::get_id());
  EXPECT_NE(recorder.thread, sound::Engine::instance().audio_thread_id());
  EXPECT_FALSE(state(stream).playing);
  EXPECT_TRUE(FSOUND_Stream_Close(stream));
  // The old pointer is passed on purpose: the engine has to recognise a handle it no longer knows,
  // so a second close gives false and a play gives -1.
  EXPECT_FALSE(FSOUND_Stream_Close(stream)) << "a closed handle is refused";
  EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), -1);

  // The whole sound came out, and nothing more.
  const double expected = expected_frames(0.25);
  // The recording is complete only once the output is closed. At an output rate of 44100, 0.25 s
  // is 11025 frames, give or take about 330; the margin also covers frames near the sine's zero
  // crossings, which are too quiet to count as audible.
  Recording recording = stop_engine();
  EXPECT_NEAR(static_cast<double>(recording.audible_frames()), expected, expected * 0.03);
}

// The volume word: the low 16 bits are the level of both channels, linear; the device has
// one volume control, so the high word does not count.
struct VolumeCase {
  DWORD word;
  float left;
  float right;
};

// Each row runs on a new fixture object with its own device, so a volume set by one row does not
// reach the next.
class VolumeTest : public SoundTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeTest, OutputIsScaledByTheDeviceVolumeWord) {
  const VolumeCase& row = GetParam();
  ASSERT_EQ(waveOutSetVolume(nullptr, row.word), MMSYSERR_NOERROR);
  DWORD read_back = 0;
  ASSERT_EQ(waveOutGetVolume(nullptr, &read_back), MMSYSERR_NOERROR);
  // The word comes back whole, high half included, even though only the low half sets the level.
  EXPECT_EQ(read_back, row.word);

  FSOUND_STREAM* stream = open(make_tone("tone.wav", 22050, 0.2, 0.5));
  ASSERT_NE(stream, nullptr);
  EndRecorder recorder;
  FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder);
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
  ASSERT_TRUE(recorder.wait_for(1));
  Recording recording = stop_engine();
  // The expected peak is the tone's amplitude times the low word over 0xFFFF: for 0x7FFF that is
  // 0.5 * 32767 / 65535, about 0.25.
  EXPECT_NEAR(recording.peak(0), row.left, 0.02);
  EXPECT_NEAR(recording.peak(1), row.right, 0.02);
}

// The second and fourth rows tell the halves apart: 0x0000FFFF plays at full level on both sides,
// and 0x7FFFFFFF is no quieter for its smaller high half.
INSTANTIATE_TEST_SUITE_P(Words, VolumeTest,
                         ::testing::Values(VolumeCase{0xFFFFFFFF, 0.5f, 0.5f},
                                           VolumeCase{0x0000FFFF, 0.5f, 0.5f},
                                           VolumeCase{0x00007FFF, 0.25f, 0.25f},
                                           VolumeCase{0x7FFFFFFF, 0.5f, 0.5f},
                                           VolumeCase{0x00000000, 0.0f, 0.0f}));

TEST_F(SoundTest, VolumeWordIsKeptInTheDeviceAndLogged) {
  ASSERT_EQ(waveOutSetVolume(nullptr, 0x00004CCC), MMSYSERR_NOERROR);
  EXPECT_EQ(device_config().volume, 0x00004CCCu);
  std::ifstream log(device_.folder() / "log.jsonl");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"ev\":\"volume.set\""), std::string::npos) << text;
  // The log holds the volume as a decimal number, so the search is for 19660.
  EXPECT_NE(text.find(std::to_string(0x4CCC)), std::string::npos) << text;
  DWORD word = 0;
  // A null handle reaches the device volume, as above, but a handle that names no open output is
  // refused.
  EXPECT_EQ(waveOutGetVolume(reinterpret_cast<HWAVEOUT>(1), &word), MMSYSERR_INVALHANDLE);
}

// The ring's pattern: the end callback waits and plays the same stream again; each play
// starts from the beginning, so three plays give three whole sounds.
TEST_F(SoundTest, StreamPlayedAgainFromItsEndCallbackStartsFromItsBeginning) {
  FSOUND_STREAM* stream = open(make_tone("ring.wav", 22050, 0.2, 0.5));
  ASSERT_NE(stream, nullptr);
  EndRecorder recorder;
  recorder.on_end = [](FSOUND_STREAM* ended, int number) {
    // Ends 1 and 2 each start another play and end 3 does not, which makes three plays in all and
    // lets the chain stop.
    if (number >= 3) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FSOUND_Stream_Play(FSOUND_FREE, ended);
  };
  FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder);
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
  ASSERT_TRUE(recorder.wait_for(3));
  // Three plays of 0.2 s make 0.6 s, or 26460 frames at a rate of 44100. A replay that went on
  // from the stream's end instead of its beginning would fall far short of this.
  const double expected = 3 * expected_frames(0.2);
  Recording recording = stop_engine();
  EXPECT_EQ(recorder.ends, 3);
  EXPECT_NEAR(static_cast<double>(recording.audible_frames()), expected, expected * 0.03);
}

// The sleep player's pattern: the end callback closes its own stream and opens and plays
// the next track.
TEST_F(SoundTest, EndCallbackMayCloseItsStreamAndOpenTheNext) {
  std::string first = make_tone("first.wav", 22050, 0.1, 0.5);
  std::string second = make_tone("second.wav", 44100, 0.1, 0.5);
  EndRecorder recorder;
  // The callback runs on the notifier thread while the test waits below, so the locals it captures
  // by reference are still alive.
  recorder.on_end = [&](FSOUND_STREAM* ended, int number) {
    // The second stream reports to the same recorder, so its end arrives as number 2 and must not
    // open a third.
    if (number != 1) return;
    EXPECT_TRUE(FSOUND_Stream_Close(ended));
    FSOUND_STREAM* next = FSOUND_Stream_Open(second.c_str(), FSOUND_NORMAL, 0, 0);
    // A failed assertion here leaves only the callback, not the test; the wait for a second end
    // then fails too.
    ASSERT_NE(next, nullptr);
    FSOUND_Stream_SetEndCallback(next, &EndRecorder::callback, &recorder);
    EXPECT_GE(FSOUND_Stream_Play(FSOUND_FREE, next), 0);
  };
  FSOUND_STREAM* stream = open(first);
  ASSERT_NE(stream, nullptr);
  FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder);
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
  EXPECT_TRUE(recorder.wait_for(2));
  EXPECT_FALSE(state(stream).open);
}

TEST_F(SoundTest, LoopingStreamStartsAgainByItselfAndNeverEnds) {
  FSOUND_STREAM* stream =
      open(make_tone("loop.wav", 22050, 0.05, 0.5), FSOUND_NORMAL | FSOUND_LOOP_NORMAL);
  ASSERT_NE(stream, nullptr);
  EndRecorder recorder;
  FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder);
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
  EXPECT_TRUE(eventually([&] { return state(stream).loops >= 3; }));
  EXPECT_TRUE(state(stream).playing);
  // Three loops are at least 0.15 s of sound, and the check asks for more than 0.1 s, leaving one
  // loop of margin. It also shows that the frame count runs on across loops.
  EXPECT_GT(static_cast<double>(state(stream).frames_rendered), 2 * expected_frames(0.05));
  EXPECT_TRUE(FSOUND_Stream_Stop(stream));
  // Neither the restarts nor the stop itself may count as an end.
  EXPECT_EQ(recorder.ends, 0);
}

// Stopping and pausing are checked against a second stream that plays to its end
// meanwhile: once it has ended, the output has certainly moved on.
TEST_F(SoundTest, StoppedStreamGoesSilentWithoutAnEndAndPlaysAgainFromTheStart) {
  // Five seconds is long enough for the stop to land in the middle of the sound, even at the disk
  // driver's speed.
  FSOUND_STREAM* long_stream = open(make_tone("long.wav", 22050, 5.0, 0.5));
  FSOUND_STREAM* short_stream = open(make_tone("short.wav", 22050, 0.1, 0.5));
  ASSERT_NE(long_stream, nullptr);
  ASSERT_NE(short_stream, nullptr);
  EndRecorder long_ends;
  EndRecorder short_ends;
  FSOUND_Stream_SetEndCallback(long_stream, &EndRecorder::callback, &long_ends);
  FSOUND_Stream_SetEndCallback(short_stream, &EndRecorder::callback, &short_ends);

  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, long_stream), 0);
  // Without this wait the stop could come before the first frame was rendered, and would not test
  // a stream that is sounding.
  ASSERT_TRUE(eventually([&] { return state(long_stream).frames_rendered > 0; }));
  EXPECT_TRUE(FSOUND_Stream_Stop(long_stream));
  uint64_t rendered = state(long_stream).frames_rendered;
  EXPECT_FALSE(state(long_stream).playing);

  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, short_stream), 0);
  ASSERT_TRUE(short_ends.wait_for(1));
  // The comparison is exact: not one frame may be rendered after the stop returns.
  EXPECT_EQ(state(long_stream).frames_rendered, rendered);
  EXPECT_EQ(long_ends.ends, 0);

  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, long_stream), 0);
  EXPECT_TRUE(state(long_stream).playing);
  EXPECT_TRUE(FSOUND_Stream_Close(long_stream)) << "closing a playing stream stops it";
  EXPECT_TRUE(FSOUND_Stream_Close(short_stream));
}

TEST_F(SoundTest, PauseAllHoldsEveryPlayingChannelUntilResumed) {
  FSOUND_STREAM* paused = open(make_tone("paused.wav", 22050, 3.0, 0.5));
  FSOUND_STREAM* later = open(make_tone("later.wav", 22050, 0.1, 0.5));
  ASSERT_NE(paused, nullptr);
  ASSERT_NE(later, nullptr);
  EndRecorder paused_ends;
  EndRecorder later_ends;
  FSOUND_Stream_SetEndCallback(paused, &EndRecorder::callback, &paused_ends);
  FSOUND_Stream_SetEndCallback(later, &EndRecorder::callback, &later_ends);

  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, paused), 0);
  // The pause applies to the channels playing at this moment; it is not a state that later plays
  // inherit.
  FSOUND_SetPaused(FSOUND_ALL, true);
  EXPECT_TRUE(state(paused).paused);
  // This may still be 0 if the pause came before the first frame; the check below holds either
  // way, since it only asks that the count does not move.
  uint64_t rendered = state(paused).frames_rendered;
  // A stream started after the pause plays.
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, later), 0);
  ASSERT_TRUE(later_ends.wait_for(1));
  EXPECT_EQ(state(paused).frames_rendered, rendered);
  EXPECT_EQ(paused_ends.ends, 0);

  // The resumed stream plays the rest of its three seconds and reports its end as usual.
  FSOUND_SetPaused(FSOUND_ALL, false);
  EXPECT_TRUE(paused_ends.wait_for(1));
}

TEST_F(SoundTest, StreamsAndChannelsRefuseWhatDoesNotExist) {
  EXPECT_EQ(open("\\My Documents\\missing.wav"), nullptr);
  // A path whose parent steps climb above the device's root gives null, just as a missing file
  // does.
  EXPECT_EQ(open("\\My Documents\\..\\..\\escape.wav"), nullptr);
  EXPECT_EQ(FSOUND_Stream_Open(nullptr, FSOUND_NORMAL, 0, 0), nullptr);
  EXPECT_FALSE(FSOUND_Stream_Stop(nullptr));
  EXPECT_FALSE(FSOUND_SetPaused(5, true)) << "channel 5 plays nothing";

  // Once the engine is closed, nothing opens until it is initialised again.
  std::string path = make_tone("tone.wav", 22050, 0.1, 0.5);
  FSOUND_STREAM* stream = open(path);
  ASSERT_NE(stream, nullptr);
  stop_engine();
  EXPECT_FALSE(FSOUND_Stream_Close(stream)) << "FSOUND_Close released it";
  EXPECT_EQ(open(path), nullptr);
}

TEST_F(SoundTest, InitialisationFailsCleanlyWithoutAnOutputAndCanBeRetried) {
  // The running engine is closed first, so that FSOUND_Init has to open an output under the driver
  // name set next.
  stop_engine();
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(FSOUND_Init(22050, 32, 0));
  EXPECT_EQ(open(make_tone("tone.wav", 22050, 0.1, 0.5)), nullptr);
  start_engine(device_.folder() / "retry.raw");
  // The tone was written by make_tone before the refused open above, so the file is already there
  // for the retry.
  EXPECT_NE(open("\\My Documents\\tone.wav"), nullptr);
}

// A path in code page 1251: the engine converts it with the device's code page.
TEST_F(SoundTest, PathIsTakenInTheDeviceCodePage) {
  // The code page is set before the tone is made, because make_tone also works with device paths
  // in that code page.
  device_.set_property("code_page", "1251");
  make_tone("\xD0\x91\xD1\x83\xD0\xB4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBD\xD0\xB8\xD0\xBA.wav", 22050,
            0.05, 0.5);  // "Будильник.wav" on the host (UTF-8)
  // The same nine letters take one byte each here and two each in the UTF-8 name above. The path
  // is spelled out instead of taken from make_tone, so the test does not lean on the helper's own
  // conversion.
  const char kPath1251[] = "\\My Documents\\\xC1\xF3\xE4\xE8\xEB\xFC\xED\xE8\xEA.wav";
  FSOUND_STREAM* stream = FSOUND_Stream_Open(kPath1251, FSOUND_NORMAL, 0, 0);
  EXPECT_NE(stream, nullptr);
  FSOUND_Stream_Close(stream);
}

// Vibrate and silent mute the output; sound-on plays it. The setting is the device's.
struct ProfileCase {
  SND_SOUNDTYPE type;
  const char* stored;
  bool audible;
};

class ProfileTest : public SoundTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileTest, SoundProfileMutesOrPlaysTheOutput) {
  const ProfileCase& row = GetParam();
  SNDFILEINFO info{};
  info.sstType = row.type;
  ASSERT_EQ(SndSetSound(SND_EVENT_ALL, &info, TRUE), S_OK);
  EXPECT_EQ(device_config().sound_profile, row.stored);
  SNDFILEINFO read_back{};
  // The field starts at a type that no row uses, so a call that returned S_OK without filling it
  // in would fail the comparison.
  read_back.sstType = SND_SOUNDTYPE_FILE;
  ASSERT_EQ(SndGetSound(SND_EVENT_ALL, &read_back), S_OK);
  EXPECT_EQ(read_back.sstType, row.type);

  FSOUND_STREAM* stream = open(make_tone("tone.wav", 22050, 0.1, 0.5));
  ASSERT_NE(stream, nullptr);
  EndRecorder recorder;
  FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder);
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
  ASSERT_TRUE(recorder.wait_for(1)) << "a muted stream still plays to its end";
  Recording recording = stop_engine();
  if (row.audible) {
    EXPECT_NEAR(recording.peak(0), 0.5f, 0.02f);
  } else {
    // Muted means exact zeros, not merely a low level, so there is no tolerance here.
    EXPECT_EQ(recording.peak(0), 0.0f);
    EXPECT_EQ(recording.peak(1), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileTest,
                         ::testing::Values(ProfileCase{SND_SOUNDTYPE_VIBRATE, "vibrate", false},
                                           ProfileCase{SND_SOUNDTYPE_NONE, "silent", false},
                                           ProfileCase{SND_SOUNDTYPE_ON, "sound", true}));

TEST_F(SoundTest, SoundProfileRefusesWhatTheOverallEventCannotBe) {
  SNDFILEINFO info{};
  info.sstType = SND_SOUNDTYPE_FILE;
  EXPECT_EQ(SndSetSound(SND_EVENT_ALL, &info, TRUE), E_INVALIDARG);
  EXPECT_EQ(SndGetSound(SND_EVENT_ALL, nullptr), E_INVALIDARG);
  EXPECT_EQ(SndGetSound(7, &info), E_INVALIDARG);
  // The refused set leaves the stored profile at the value a new device has.
  EXPECT_EQ(device_config().sound_profile, "sound");
}

}  // namespace
}  // namespace corv::testing
