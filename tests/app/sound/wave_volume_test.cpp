// The alarm volume steps and the device's waveform volume word.
#include <gtest/gtest.h>

#include "app/sound/sound.h"
#include "app/sound/sound_layer_fixture.h"

namespace corv::testing {
namespace {

using WaveVolumeTest = SoundLayerTest;

struct StepCase {
  LONG step;
  DWORD word;
};

TEST_F(WaveVolumeTest, EachStepSetsTheTruncatedLowWordOnly) {
  // (step x 10) x 655.35 cut toward zero: the odd steps fall on half values and go down.
  const StepCase kCases[] = {
      {0, 0x0000},
      {1, 0x1999},
      {2, 0x3333},
      {3, 0x4CCC},
      {4, 0x6666},
      {5, 0x7FFF},
      {6, 0x9999},
      {7, 0xB332},
      {8, 0xCCCC},
      {9, 0xE665},
      {10, 0xFFFF},
      // A step stored outside the dialog's range counts as the nearest valid one.
      {-1, 0x0000},
      {11, 0xFFFF},
      {1000, 0xFFFF},
  };
  for (const StepCase& row : kCases) {
    SCOPED_TRACE(row.step);
    EXPECT_EQ(AlarmVolumeWord(row.step), row.word);
    // The right channel's word was full; the step leaves only the low word set.
    SetWaveVolume(0xFFFFFFFFu);
    SetAlarmVolumeStep(row.step);
    EXPECT_EQ(GetWaveVolume(), row.word);
  }
}

}  // namespace
}  // namespace corv::testing
