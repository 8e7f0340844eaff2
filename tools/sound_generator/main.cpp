// corv-sound-generator FOLDER: synthesises the built-in sounds into FOLDER as 16-bit mono
// 22050 Hz WAV files:
//   buzz.wav     the alarm: a soft two-tone pattern of about 1.5 s, faded in and out
//   CBuzzer.wav  the countdown's end: three short, rounded buzzer pulses
//   CBell.wav    the hourly chime: a two-strike bell with inharmonic partials that decay
//   volume.wav   the volume preview: a short tone at a moderate level
// Every sound starts and ends at silence, so it never clicks when it repeats.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

// One sine component of a note: frequency as a multiple of the note's, level, and the
// time in seconds in which it decays to 1/e (0: it holds).
struct Partial {
  double ratio;
  double level;
  double decay;
};

class Sound {
 public:
  explicit Sound(double seconds) : samples_(static_cast<size_t>(seconds * kRate), 0.0) {}

  // Adds a note from `start` for `duration` seconds, with a linear attack and release.
  void add_note(double start, double duration, double frequency,
                const std::vector<Partial>& partials, double attack, double release) {
    size_t first = static_cast<size_t>(start * kRate);
    size_t count = static_cast<size_t>(duration * kRate);
    for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      double envelope = std::min({1.0, t / attack, (duration - t) / release});
      double value = 0.0;
      for (const Partial& partial : partials) {
        double decay = partial.decay > 0.0 ? std::exp(-t / partial.decay) : 1.0;
        value += partial.level * decay *
                 std::sin(2.0 * std::numbers::pi * frequency * partial.ratio * t);
      }
      samples_[first + i] += std::max(envelope, 0.0) * value;
    }
  }

  // Fades the whole sound in over `in` seconds and out over its last `out` seconds.
  void fade(double in, double out) {
    const double length = static_cast<double>(samples_.size()) / kRate;
    for (size_t i = 0; i < samples_.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      samples_[i] *= std::clamp(std::min(t / in, (length - t) / out), 0.0, 1.0);
    }
  }

  // Scales the sound so that its loudest sample reaches `peak` (of full scale).
  void normalise(double peak) {
    double loudest = 0.0;
    for (double sample : samples_) loudest = std::max(loudest, std::abs(sample));
    if (loudest <= 0.0) return;
    for (double& sample : samples_) sample *= peak / loudest;
  }

  bool write(const std::string& path) const {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
      std::fprintf(stderr, "corv-sound-generator: cannot write %s: %s\n", path.c_str(),
                   sf_strerror(nullptr));
      return false;
    }
    sf_count_t written =
        sf_write_double(file, samples_.data(), static_cast<sf_count_t>(samples_.size()));
    sf_close(file);
    return written == static_cast<sf_count_t>(samples_.size());
  }

 private:
  std::vector<double> samples_;
};

// G5 and E5 alternating, each pulse rounded, with a little second and third harmonic for
// warmth rather than a raw square buzz.
Sound alarm_buzz() {
  const std::vector<Partial> timbre = {{1.0, 1.0, 0.0}, {2.0, 0.22, 0.0}, {3.0, 0.08, 0.0}};
  constexpr double kPulse = 0.17;
  constexpr double kStep = 0.19;
  Sound sound(8 * kStep + 0.1);
  for (int pulse = 0; pulse < 8; ++pulse) {
    double frequency = pulse % 2 == 0 ? 783.99 : 659.25;
    sound.add_note(pulse * kStep, kPulse, frequency, timbre, 0.012, 0.04);
  }
  sound.fade(0.25, 0.3);
  sound.normalise(0.7);
  return sound;
}

// Three pulses of a low buzzer: odd harmonics falling off quickly, so it is clearly a
// buzzer but soft at the edges.
Sound countdown_buzzer() {
  const std::vector<Partial> timbre = {
      {1.0, 1.0, 0.0}, {3.0, 0.25, 0.0}, {5.0, 0.08, 0.0}, {7.0, 0.03, 0.0}};
  constexpr double kPulse = 0.18;
  constexpr double kStep = 0.28;
  Sound sound(3 * kStep + 0.05);
  for (int pulse = 0; pulse < 3; ++pulse) {
    sound.add_note(pulse * kStep, kPulse, 523.25, timbre, 0.01, 0.05);
  }
  sound.normalise(0.65);
  return sound;
}

// A bell struck twice (E5, then C5): hum, prime, minor-third tierce, quint, nominal and
// upper partials, the higher ones dying away sooner, as in a real bell.
Sound chime_bell() {
  const std::vector<Partial> bell = {{0.5, 0.30, 2.2}, {1.0, 1.00, 1.5},  {1.19, 0.35, 1.0},
                                     {1.5, 0.22, 0.8}, {2.0, 0.40, 0.65}, {2.74, 0.12, 0.4},
                                     {3.0, 0.10, 0.3}, {4.07, 0.05, 0.2}};
  Sound sound(3.4);
  sound.add_note(0.0, 3.4, 659.25, bell, 0.003, 0.4);
  sound.add_note(0.65, 2.75, 523.25, bell, 0.003, 0.4);
  sound.fade(0.001, 0.3);
  sound.normalise(0.7);
  return sound;
}

// Half a second of a plain, rounded tone at about half of full scale.
Sound volume_preview() {
  Sound sound(0.55);
  sound.add_note(0.0, 0.55, 880.0, {{1.0, 1.0, 0.0}, {2.0, 0.15, 0.0}}, 0.02, 0.12);
  sound.normalise(0.5);
  return sound;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corv-sound-generator FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = alarm_buzz().write(folder + "/buzz.wav");
  ok = countdown_buzzer().write(folder + "/CBuzzer.wav") && ok;
  ok = chime_bell().write(folder + "/CBell.wav") && ok;
  ok = volume_preview().write(folder + "/volume.wav") && ok;
  return ok ? 0 : 1;
}
