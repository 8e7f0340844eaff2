// A host with no sound output at all: the engine says so at once, every time a caller
// retries, logs why once, and lets none of the sound libraries' messages reach stderr.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound/sound_fixture.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

struct NoOutputCase {
  const char* name;
  const char* driver;  // SDL_AUDIODRIVER
  bool missing_card;   // AUDIODEV names an ALSA card the host does not have
  bool alsa_speaks;    // ALSA has messages of its own about it
};

class NoOutputTest : public SoundTest, public ::testing::WithParamInterface<NoOutputCase> {
 protected:
  void TearDown() override {
    ::unsetenv("AUDIODEV");
    SoundTest::TearDown();
  }
};

// The ring's whole budget of attempts: six rounds of eleven initialisations.
constexpr int kAttempts = 66;

TEST_P(NoOutputTest, InitialisationFailsAtOnceQuietlyAndSaysWhyOnce) {
  const NoOutputCase& row = GetParam();
  stop_engine();
  ::setenv("SDL_AUDIODRIVER", row.driver, 1);
  if (row.missing_card) {
    // Another card at each run: the engine logs each of ALSA's messages once per process.
    static int runs = 0;
    ::setenv("AUDIODEV", ("hw:" + std::to_string(7 + runs++ % 24)).c_str(), 1);
  }
  size_t lines_before = log_lines("sound.output").size();

  StderrCapture stderr_capture;
  auto started = std::chrono::steady_clock::now();
  int initialised = 0;
  int other_reasons = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (FSOUND_Init(22050, 32, 0)) {
      ++initialised;
      FSOUND_Close();
    } else if (FSOUND_GetError() != FMOD_ERR_INIT) {
      ++other_reasons;
    }
  }
  auto took = std::chrono::steady_clock::now() - started;
  FSOUND_STREAM* stream = open(make_tone("tone.wav", 22050, 0.1, 0.5));
  FMOD_ERRORS open_error = FSOUND_GetError();
  EXPECT_EQ(stderr_capture.finish(), "");

  EXPECT_EQ(initialised, 0);
  EXPECT_EQ(other_reasons, 0) << "every failure is FMOD_ERR_INIT";
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(open_error, FMOD_ERR_UNINITIALIZED);
  // A bound on the answer, not a speed goal: the ring dialog waits for all of it.
  EXPECT_LT(took, std::chrono::seconds(1));

  std::vector<std::string> lines = log_lines("sound.output");
  ASSERT_EQ(lines.size(), lines_before + 1) << "the reason is logged once";
  EXPECT_EQ(json_field(lines.back(), "driver"), row.driver);
  EXPECT_FALSE(json_field(lines.back(), "error").empty()) << lines.back();

  bool alsa_logged = false;
  for (const std::string& line : log_lines("sound.library")) {
    alsa_logged = alsa_logged || json_field(line, "library") == "alsa";
  }
  EXPECT_EQ(alsa_logged, row.alsa_speaks);
}

// The output closes while nothing sounds; if it cannot open again for a play (the card
// went away), the play fails at once and says why, and the stream stays usable.
TEST_F(SoundTest, PlayWithoutAnOutputFailsAtOnceAndTheStreamStaysOpen) {
  FSOUND_STREAM* stream = open(make_tone("tone.wav", 22050, 0.1, 0.5));
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(eventually([] { return !sound::Engine::instance().output_running(); }));
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  StderrCapture stderr_capture;
  auto started = std::chrono::steady_clock::now();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), -1);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_PLAY);
  }
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(stderr_capture.finish(), "");
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_TRUE(state(stream).open);
  EXPECT_FALSE(state(stream).playing);
  EXPECT_TRUE(FSOUND_Stream_Close(stream));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, NoOutputTest,
    ::testing::Values(NoOutputCase{"NoSuchDriver", "no-such-driver", false, false},
                      NoOutputCase{"AlsaWithoutTheCard", "alsa", true, true}),
    [](const ::testing::TestParamInfo<NoOutputCase>& info) { return info.param.name; });

}  // namespace
}  // namespace corv::testing
