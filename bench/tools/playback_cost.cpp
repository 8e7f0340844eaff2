// Playback at the stream engine's cost: plays a whole file through the FSOUND calls into an
// output that takes samples as fast as they come, and prints the CPU seconds it took.
//   corv-bench-playback make FILE SECONDS   writes a 44.1 kHz stereo MP3 of music-like tones
//   corv-bench-playback play DEVICE-PATH FILE   plays it (FILE on the host) on the device
//                                               $CORV_DEVICE and checks that all of it played
#include <sndfile.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "corv/fsound.h"
#include "sound/sound_engine.h"

namespace {

constexpr int kRate = 44100;
std::atomic<bool> ended{false};

signed char on_end(FSOUND_STREAM*, void*, int, void*) {
  ended = true;
  return 1;
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int make(const char* path, int seconds) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path, SFM_WRITE, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "playback: cannot write MP3: %s\n", sf_strerror(nullptr));
    return 1;
  }
  // A chord that changes every half second, with a little noise: something an encoder
  // has to work for, like music.
  std::vector<float> block(2 * kRate / 2);
  uint32_t noise = 1;
  for (int half = 0; half < seconds * 2; ++half) {
    double base = 110.0 * std::pow(2.0, (half % 12) / 12.0);
    for (size_t frame = 0; frame < block.size() / 2; ++frame) {
      double t = static_cast<double>(half * (kRate / 2) + frame) / kRate;
      double value = 0.2 * std::sin(2 * M_PI * base * t) +
                     0.15 * std::sin(2 * M_PI * base * 1.5 * t) +
                     0.1 * std::sin(2 * M_PI * base * 2.0 * t);
      noise = noise * 1664525u + 1013904223u;
      value += 0.02 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5);
      block[2 * frame] = static_cast<float>(value);
      block[2 * frame + 1] = static_cast<float>(value * 0.9);
    }
    sf_writef_float(file, block.data(), static_cast<sf_count_t>(block.size() / 2));
  }
  sf_close(file);
  return 0;
}

// The frames the file holds, as its header tells them (for MP3 an estimate).
long long frames_in(const char* host_path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(host_path, SFM_READ, &info);
  if (file == nullptr) return 0;
  sf_close(file);
  return info.frames;
}

int play(const char* device_path, const char* host_path) {
  const long long frames = frames_in(host_path);
  // Everything mixed goes to nothing as fast as the engine makes it.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  if (!FSOUND_Init(22050, 32, 0)) {
    std::fprintf(stderr, "playback: the engine did not start\n");
    return 1;
  }
  double before = cpu_seconds();
  FSOUND_STREAM* stream = FSOUND_Stream_Open(device_path, FSOUND_NORMAL, 0, 0);
  if (stream == nullptr) {
    std::fprintf(stderr, "playback: %s does not open\n", device_path);
    return 1;
  }
  FSOUND_Stream_SetEndCallback(stream, &on_end, nullptr);
  if (FSOUND_Stream_Play(FSOUND_FREE, stream) < 0) return 1;
  while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  double spent = cpu_seconds() - before;
  // The figure counts only if the whole file came out.
  const uint64_t played = corv::sound::Engine::instance().stream_state(stream).frames_rendered;
  if (static_cast<double>(played) < 0.99 * static_cast<double>(frames)) {
    std::fprintf(stderr, "playback: only %llu of the file's %lld frames played\n",
                 static_cast<unsigned long long>(played), frames);
    return 1;
  }
  FSOUND_Stream_Close(stream);
  FSOUND_Close();
  std::printf("%.3f\n", spent);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "make") == 0) return make(argv[2], std::atoi(argv[3]));
  if (argc == 4 && std::strcmp(argv[1], "play") == 0) return play(argv[2], argv[3]);
  std::fprintf(stderr, "usage: %s make FILE SECONDS | play DEVICE-PATH FILE\n", argv[0]);
  return 2;
}
