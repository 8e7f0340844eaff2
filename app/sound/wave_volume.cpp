#include "app/sound/sound.h"
#include "corv/wave_audio.h"

namespace {

constexpr LONG LowestStep = 0;
constexpr LONG HighestStep = 10;

}  // namespace

DWORD GetWaveVolume() {
  DWORD volume = 0;
  waveOutGetVolume(nullptr, &volume);
  return volume;
}

void SetWaveVolume(DWORD volume) { waveOutSetVolume(nullptr, volume); }

DWORD AlarmVolumeWord(LONG step) {
  // The registry holds the step as stored; outside 0 to 10 it would leave the word's
  // range (or turn negative), so it counts as the nearest valid step.
  if (step < LowestStep) step = LowestStep;
  if (step > HighestStep) step = HighestStep;
  // Truncated, not rounded: the half values of the odd steps are cut down (5: 0x7FFF).
  double level = static_cast<double>(step * 10) * 655.35;
  return static_cast<DWORD>(level) & 0xFFFFu;
}

void SetAlarmVolumeStep(LONG step) { waveOutSetVolume(nullptr, AlarmVolumeWord(step)); }
