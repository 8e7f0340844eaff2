// Clamping float samples to full scale, [-1, 1], with NaN made silent. Shared by the
// streams (float files may hold values beyond full scale, and a damaged one NaNs) and the
// mixer (channels sum beyond it).
#pragma once

#include <cstddef>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace corv::sound {

inline float clamp_sample(float value) {
  value = value > 1.0f ? 1.0f : value;
  value = value < -1.0f ? -1.0f : value;
  return value == value ? value : 0.0f;  // NaN compares unequal to itself
}

// Runs over every sample of a block. The compiler does not turn the comparisons above into
// vector minimums and maximums (their NaN rules differ), so where SSE is there it is used
// by hand: four samples in four instructions.
inline void clamp_samples(float* samples, size_t count) {
  size_t i = 0;
#if defined(__SSE__)
  const __m128 top = _mm_set1_ps(1.0f);
  const __m128 bottom = _mm_set1_ps(-1.0f);
  for (; i + 4 <= count; i += 4) {
    __m128 value = _mm_loadu_ps(samples + i);
    value = _mm_and_ps(value, _mm_cmpord_ps(value, value));  // NaN becomes 0
    value = _mm_max_ps(_mm_min_ps(value, top), bottom);
    _mm_storeu_ps(samples + i, value);
  }
#endif
  for (; i < count; ++i) samples[i] = clamp_sample(samples[i]);
}

}  // namespace corv::sound
