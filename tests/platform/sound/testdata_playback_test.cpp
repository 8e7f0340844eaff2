// Every real MP3, Ogg and WAV file of the test data either plays to its end or is refused
// at the open, quickly and with its reason: never a crash, never a stream that does not end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/sound/sound_fixture.h"
#include "support/device_log_reader.h"

// libsndfile 1.2.0 leaks its Vorbis header state when it refuses a malformed Ogg file
// (taglib-lowercase-fields.ogg); the leak is the library's, once per refused open.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

// What the engine does with a file: plays it, or refuses it and says why (the log line's
// detail starts with the reason).
enum class Outcome { plays, silent, too_short, undecodable };

class TestdataPlaybackTest : public SoundTest {
 protected:
  void SetUp() override {
    if (testdata_folder().empty()) return;
    device_.set_property("card.Testdata", testdata_folder().string());
    // Nothing here looks at the samples, so the output goes nowhere.
    start_engine("/dev/null");
  }
};

Outcome outcome_of_refusal(const std::string& detail) {
  if (detail.starts_with("silent")) return Outcome::silent;
  if (detail.starts_with("only ")) return Outcome::too_short;
  return Outcome::undecodable;
}

TEST_F(TestdataPlaybackTest, EveryFilePlaysToItsEndOrIsRefused) {
  CORV_REQUIRE_TESTDATA();
  // Files whose outcome is known; every other file may go either way, but must go. Files
  // whose audio is silence, or lies below -60 dB, are refused, and so are those of a few
  // frames.
  const std::map<std::string, Outcome> kKnown = {
      {"mp3/mutagen-no-tags.mp3", Outcome::plays},
      {"mp3/taglib-rare_frames.mp3", Outcome::plays},
      {"mp3/taglibsharp-sample_v1_only.mp3", Outcome::plays},
      {"mp3/taglibsharp-sample_v2_3_ext_header.mp3", Outcome::plays},
      {"mp3/taglibsharp-sample_v2_4_unsynch.mp3", Outcome::plays},
      {"mp3/taglibsharp-sample.mp3", Outcome::silent},   // -80 dB at its loudest
      {"mp3/mutagen-id3v22-test.mp3", Outcome::silent},  // -90 dB
      {"mp3/mutagen-emptyfile.mp3", Outcome::undecodable},
      {"mp3/tinytag-incomplete.mp3", Outcome::undecodable},
      {"ogg/strawberry-strawberry.ogg", Outcome::plays},
      {"ogg/tinytag-multipage-setup.ogg", Outcome::plays},
      {"ogg/tinytag-test.ogg", Outcome::plays},
      {"ogg/tinytag-data_after_eos.ogg", Outcome::silent},
      {"ogg/mutagen-empty.ogg", Outcome::silent},
      {"ogg/tinytag-invalid_file.ogg", Outcome::undecodable},
      {"ogg/taglib-multiplex.ogg", Outcome::undecodable},
      {"wav/taglib-alaw.wav", Outcome::plays},
      {"wav/taglib-float64.wav", Outcome::plays},
      {"wav/tinytag-8bit_pcm.wav", Outcome::plays},
      {"wav/tinytag-test-tagged.wav", Outcome::plays},
      {"wav/mutagen-silence-2s-PCM-16000-08-INFO.wav", Outcome::silent},
      {"wav/tinytag-silence-22khz-mono-1s.wav", Outcome::silent},
      {"wav/taglib-pcm_with_fact_chunk.wav", Outcome::silent},  // 1000 Hz, all zero
      {"wav/tinytag-16bit_pcm.wav", Outcome::silent},           // one step of 16 bits
      {"wav/hound-waveformatextensible-24bit-192kHz-mono.wav", Outcome::too_short},  // 4 frames
      {"wav/scipy-test-44100Hz-le-1ch-4bytes-early-eof.wav", Outcome::too_short},    // 5 ms
      {"wav/tinytag-no_audio_data_uncompressed.wav", Outcome::too_short},
      {"wav/taglib-segfault.wav", Outcome::undecodable},
  };
  std::vector<std::string> files;
  for (const char* folder : {"mp3", "ogg", "wav"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(testdata_folder() / folder)) {
      files.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 60u);

  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string device_path = "\\Testdata\\" + file;
    std::replace(device_path.begin(), device_path.end(), '/', '\\');
    size_t lines_before = log_lines("sound.open").size();
    FSOUND_STREAM* stream = open(device_path);
    Outcome outcome = Outcome::plays;
    if (stream == nullptr) {
      // Refused in one attempt (one line in the log), for a reason a caller can act on.
      EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_FORMAT);
      std::vector<std::string> lines = log_lines("sound.open");
      ASSERT_EQ(lines.size(), lines_before + 1);
      EXPECT_NE(json_field(lines.back(), "path").find(file.substr(4)), std::string::npos);
      std::string detail = json_field(lines.back(), "detail");
      EXPECT_FALSE(detail.empty());
      outcome = outcome_of_refusal(detail);
    }
    if (auto known = kKnown.find(file); known != kKnown.end()) {
      EXPECT_EQ(outcome, known->second);
    }
    if (stream == nullptr) continue;
    EndRecorder recorder;
    ASSERT_TRUE(FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder));
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    EXPECT_TRUE(recorder.wait_for(1)) << "the stream never ended";
    EXPECT_TRUE(FSOUND_Stream_Close(stream));
  }
}

}  // namespace
}  // namespace corv::testing
