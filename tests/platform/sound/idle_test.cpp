// Between sounds the engine is idle: the output closes once the last sound has played out,
// no thread of the engine wakes while nothing sounds, and the next sound plays whole.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "corv/wave_audio.h"
#include "platform/sound/sound_fixture.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// Context switches so far of each thread of the process, by thread id, with its name.
std::map<std::string, std::pair<std::string, long>> context_switches() {
  std::map<std::string, std::pair<std::string, long>> threads;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    std::string name;
    long total = 0;
    while (std::getline(status, line)) {
      if (line.starts_with("Name:")) name = line.substr(line.find_first_not_of(" \t", 5));
      // voluntary_ctxt_switches and nonvoluntary_ctxt_switches
      if (line.find("ctxt_switches:") != std::string::npos) {
        total += std::stol(line.substr(line.find(':') + 1));
      }
    }
    threads[task.path().filename().string()] = {name, total};
  }
  return threads;
}

bool output_running() { return sound::Engine::instance().output_running(); }

double expected_frames(double seconds) { return seconds * sound::Engine::instance().output_rate(); }

// The hourly chime's night: FSOUND stays initialised after a short sound.
TEST_F(SoundTest, ProcessSleepsAfterASoundEndsAndTheNextSoundPlaysWhole) {
  ASSERT_EQ(waveOutSetVolume(nullptr, 0x0000FFFF), MMSYSERR_NOERROR);  // left only
  FSOUND_STREAM* stream = open(make_tone("chime.wav", 22050, 0.2, 0.5));
  ASSERT_NE(stream, nullptr);
  EndRecorder recorder;
  ASSERT_TRUE(FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder));
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
  ASSERT_TRUE(recorder.wait_for(1));
  ASSERT_TRUE(eventually([] { return !output_running(); }))
      << "the output closes once the sound has played out";

  auto before = context_switches();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  auto after = context_switches();
  long woken = 0;
  std::string report;
  for (const auto& [id, thread] : after) {
    long count = thread.second - (before.contains(id) ? before[id].second : 0);
    woken += count;
    if (count > 0) report += " " + thread.first + "(" + id + "):" + std::to_string(count);
  }
  // This thread's own sleep costs one or two.
  EXPECT_LT(woken, 10) << "threads that woke while nothing played:" << report;

  // Set by another process while nothing played: applies from the next sound's first block.
  device_.set_property("volume", "0xFFFF0000");  // right only
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
  ASSERT_TRUE(recorder.wait_for(2)) << "the second sound ends";
  EXPECT_FALSE(state(stream).playing);
  const double expected = expected_frames(0.2);
  Recording recording = stop_engine();
  EXPECT_NEAR(static_cast<double>(recording.audible_frames(0)), expected, expected * 0.03);
  EXPECT_NEAR(static_cast<double>(recording.audible_frames(1)), expected, expected * 0.03);
}

// While a sound plays, the engine follows a level that another process sets. Several
// refresh periods pass after the change; if it was heard, everything mixed after that is
// silent, far more than the few silent blocks that close the output.
TEST_F(SoundTest, LevelSetByAnotherProcessWhileASoundPlaysIsHeard) {
  FSOUND_STREAM* stream =
      open(make_tone("loop.wav", 22050, 0.05, 0.5), FSOUND_NORMAL | FSOUND_LOOP_NORMAL);
  ASSERT_NE(stream, nullptr);
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
  ASSERT_TRUE(eventually([&] { return state(stream).loops >= 1; }));
  device_.set_property("volume", "0x00000000");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(state(stream).playing);
  Recording recording = stop_engine();
  size_t silent_tail = 0;
  while (silent_tail < recording.frames() &&
         std::abs(recording.samples[2 * (recording.frames() - 1 - silent_tail)]) < 1e-3f) {
    ++silent_tail;
  }
  ASSERT_LT(silent_tail, recording.frames()) << "the loop was heard before the change";
  EXPECT_GT(silent_tail, 20u * 1024u);
}

// However the last sound goes, the output closes, and the next sound plays to its end.
struct Sounds {
  std::string short_tone;  // device paths
  std::string long_tone;
};

struct LastSoundCase {
  const char* name;
  // Starts a sound and lets it end or ends it; returns when nothing should sound.
  void (*play_and_end)(const Sounds& sounds);
};

FSOUND_STREAM* play_stream(const std::string& path) {
  FSOUND_STREAM* stream = FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL, 0, 0);
  EXPECT_NE(stream, nullptr);
  EXPECT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
  return stream;
}

std::u16string wide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

const LastSoundCase kLastSounds[] = {
    {"StreamEnds",
     [](const Sounds& sounds) {
       EndRecorder recorder;
       FSOUND_STREAM* stream = FSOUND_Stream_Open(sounds.short_tone.c_str(), FSOUND_NORMAL, 0, 0);
       FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder);
       EXPECT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
       EXPECT_TRUE(recorder.wait_for(1));
     }},
    {"StreamStopped",
     [](const Sounds& sounds) { EXPECT_TRUE(FSOUND_Stream_Stop(play_stream(sounds.long_tone))); }},
    {"StreamClosed",
     [](const Sounds& sounds) { EXPECT_TRUE(FSOUND_Stream_Close(play_stream(sounds.long_tone))); }},
    // Paused, the stream keeps its place while the output is closed and goes on from it.
    {"EveryChannelPausedThenResumed",
     [](const Sounds& sounds) {
       EndRecorder recorder;
       FSOUND_STREAM* stream = play_stream(sounds.long_tone);
       FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder);
       EXPECT_TRUE(eventually(
           [&] { return sound::Engine::instance().stream_state(stream).frames_rendered > 0; }));
       EXPECT_TRUE(FSOUND_SetPaused(FSOUND_ALL, true));
       EXPECT_TRUE(eventually([] { return !output_running(); }));
       uint64_t rendered = sound::Engine::instance().stream_state(stream).frames_rendered;
       EXPECT_TRUE(FSOUND_SetPaused(FSOUND_ALL, false));
       EXPECT_TRUE(output_running());
       EXPECT_TRUE(recorder.wait_for(1));
       EXPECT_GT(sound::Engine::instance().stream_state(stream).frames_rendered, rendered);
     }},
    {"PlaySoundEnds",
     [](const Sounds& sounds) {
       EXPECT_TRUE(
           PlaySoundW(wide(sounds.short_tone).c_str(), nullptr, SND_FILENAME | SND_NODEFAULT));
     }},
    {"PlaySoundStopped",
     [](const Sounds& sounds) {
       EXPECT_TRUE(PlaySoundW(wide(sounds.long_tone).c_str(), nullptr,
                              SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
       EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
     }},
    {"MessageBeep", [](const Sounds&) { EXPECT_TRUE(MessageBeep(MB_DEFAULT_BEEP)); }},
};

class LastSoundTest : public SoundTest, public ::testing::WithParamInterface<LastSoundCase> {};

TEST_P(LastSoundTest, OutputClosesAndTheNextSoundStillEnds) {
  Sounds sounds{make_tone("short.wav", 22050, 0.1, 0.5), make_tone("long.wav", 22050, 5.0, 0.5)};
  GetParam().play_and_end(sounds);
  EXPECT_TRUE(eventually([] { return !output_running(); }));

  FSOUND_STREAM* next = open(sounds.short_tone);
  ASSERT_NE(next, nullptr);
  EndRecorder recorder;
  FSOUND_Stream_SetEndCallback(next, &EndRecorder::callback, &recorder);
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, next), 0);
  EXPECT_TRUE(recorder.wait_for(1));
  EXPECT_TRUE(eventually([] { return !output_running(); }));
}

INSTANTIATE_TEST_SUITE_P(Ways, LastSoundTest, ::testing::ValuesIn(kLastSounds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corv::testing
