// After a beep the programs wait a second and ring: the output stays open meanwhile, so the
// ring neither waits for it to open nor for a silent first block.
#include <gtest/gtest.h>

#include <string>

#include "platform/sound/sound_fixture.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

bool output_running() { return sound::Engine::instance().output_running(); }

size_t output_openings() {
  size_t count = 0;
  for (const std::string& line : log_lines("sound.output")) {
    if (line.find("\"ok\":true") != std::string::npos) ++count;
  }
  return count;
}

TEST_F(SoundTest, ARingASecondAfterTheBeepFindsTheOutputOpen) {
  ASSERT_TRUE(eventually([] { return !output_running(); }));
  FSOUND_STREAM* ring = open(make_tone("ring.wav", 48000, 0.2, 0.5));
  ASSERT_NE(ring, nullptr);
  const size_t openings = output_openings();
  ASSERT_TRUE(sound::Engine::instance().beep());
  // The programs' wait between the beep and the ring.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(output_running()) << "the output closed during the wait before the ring";
  ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, ring), 0);
  EXPECT_EQ(output_openings(), openings + 1) << "the ring opened the output again";
  FSOUND_Stream_Stop(ring);
  // With nothing coming after it, the output still closes.
  EXPECT_TRUE(eventually([] { return !output_running(); }));
}

}  // namespace
}  // namespace corv::testing
