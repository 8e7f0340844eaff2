// The device's beep, computed at the output rate. It lives in the engine itself, not among
// the file decoders that are loaded at the first file played, so a beep needs nothing more.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/decoder.h"

namespace corv::sound {

BeepDecoder::BeepDecoder(int rate) : rate_(rate) {
  // Two soft sine notes, a fifth apart (A5 then E6), each with a 5 ms attack and an
  // exponential decay, so the beep is short and never clicks.
  struct Note {
    double frequency;
    double start;     // seconds
    double duration;  // seconds
  };
  constexpr Note kNotes[] = {{880.0, 0.0, 0.11}, {1318.5, 0.09, 0.16}};
  constexpr double kLevel = 0.3;
  constexpr double kAttack = 0.005;
  constexpr double kLength = 0.25;
  samples_.assign(static_cast<size_t>(kLength * rate), 0.0f);
  for (const Note& note : kNotes) {
    size_t first = static_cast<size_t>(note.start * rate);
    size_t count = static_cast<size_t>(note.duration * rate);
    for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
      double t = static_cast<double>(i) / rate;
      double envelope = std::min(1.0, t / kAttack) * std::exp(-t * 6.0 / note.duration);
      double tail = 1.0 - static_cast<double>(i) / count;  // reaches 0 at the note's end
      samples_[first + i] += static_cast<float>(
          kLevel * envelope * tail * std::sin(2.0 * std::numbers::pi * note.frequency * t));
    }
  }
}

size_t BeepDecoder::read(float* samples, size_t frames) {
  size_t count = std::min(frames, samples_.size() - position_);
  std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(position_), count, samples);
  position_ += count;
  return count;
}

}  // namespace corv::sound
