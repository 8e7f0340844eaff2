// Clamping float samples to full scale, [-1, 1], with NaN made silent. Shared by the
// decoders (float files may hold values beyond full scale, and a damaged one NaNs) and the
// mixer (channels sum beyond it).
#pragma once

#include <cstddef>

namespace corv::sound {

inline float clamp_sample(float value) {
  value = value > 1.0f ? 1.0f : value;
  value = value < -1.0f ? -1.0f : value;
  return value == value ? value : 0.0f;  // NaN compares unequal to itself
}

// Runs over every sample of a block; in runs of eight, which the compiler vectorises at -O2.
inline void clamp_samples(float* samples, size_t count) {
  constexpr size_t kRun = 8;
  size_t i = 0;
  for (; i + kRun <= count; i += kRun) {
    for (size_t k = 0; k < kRun; ++k) samples[i + k] = clamp_sample(samples[i + k]);
  }
  for (; i < count; ++i) samples[i] = clamp_sample(samples[i]);
}

}  // namespace corv::sound
