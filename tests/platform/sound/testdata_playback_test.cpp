// Every real MP3, Ogg and WAV file of the test data either plays to its end or is refused
// at the open: never a crash, never a stream that does not end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/sound/sound_fixture.h"

// libsndfile 1.2.0 leaks its Vorbis header state when it refuses a malformed Ogg file
// (taglib-lowercase-fields.ogg); the leak is the library's, once per refused open.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

enum class Outcome { plays, refused };

class TestdataPlaybackTest : public SoundTest {
 protected:
  void SetUp() override {
    if (testdata_folder().empty()) return;
    device_.set_property("card.Testdata", testdata_folder().string());
    // Nothing here looks at the samples, so the output goes nowhere.
    start_engine("/dev/null");
  }
};

TEST_F(TestdataPlaybackTest, EveryFilePlaysToItsEndOrIsRefused) {
  CORV_REQUIRE_TESTDATA();
  // Files whose outcome is known; every other file may go either way, but must go.
  const std::map<std::string, Outcome> kKnown = {
      {"mp3/taglibsharp-sample.mp3", Outcome::plays},
      {"mp3/mutagen-id3v22-test.mp3", Outcome::plays},
      {"mp3/mutagen-no-tags.mp3", Outcome::plays},
      {"mp3/taglibsharp-sample_v2_4_unsynch.mp3", Outcome::plays},
      {"mp3/mutagen-emptyfile.mp3", Outcome::refused},
      {"mp3/tinytag-incomplete.mp3", Outcome::refused},
      {"ogg/tinytag-test.ogg", Outcome::plays},
      {"ogg/strawberry-strawberry.ogg", Outcome::plays},
      {"ogg/tinytag-data_after_eos.ogg", Outcome::plays},
      {"ogg/tinytag-invalid_file.ogg", Outcome::refused},
      {"ogg/taglib-multiplex.ogg", Outcome::refused},
      {"wav/tinytag-16bit_pcm.wav", Outcome::plays},
      {"wav/taglib-float64.wav", Outcome::plays},
      {"wav/hound-waveformatextensible-24bit-192kHz-mono.wav", Outcome::plays},
      {"wav/taglib-pcm_with_fact_chunk.wav", Outcome::plays},  // 1000 Hz
      {"wav/scipy-test-44100Hz-le-1ch-4bytes-early-eof.wav", Outcome::plays},
      {"wav/tinytag-no_audio_data_uncompressed.wav", Outcome::plays},
      {"wav/taglib-segfault.wav", Outcome::refused},
  };
  std::vector<std::string> files;
  for (const char* folder : {"mp3", "ogg", "wav"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(testdata_folder() / folder)) {
      files.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 60u);

  int played = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string device_path = "\\Testdata\\" + file;
    std::replace(device_path.begin(), device_path.end(), '/', '\\');
    FSOUND_STREAM* stream = open(device_path);
    Outcome outcome = stream != nullptr ? Outcome::plays : Outcome::refused;
    if (auto known = kKnown.find(file); known != kKnown.end()) {
      EXPECT_EQ(outcome, known->second);
    }
    if (stream == nullptr) continue;
    EndRecorder recorder;
    ASSERT_TRUE(FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder));
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    EXPECT_TRUE(recorder.wait_for(1)) << "the stream never ended";
    EXPECT_TRUE(FSOUND_Stream_Close(stream));
    ++played;
  }
  EXPECT_GE(played, 40);
}

}  // namespace
}  // namespace corv::testing
