#include "platform/sound/sound_fixture.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>

namespace corv::testing {
namespace {

constexpr auto kEndDeadline = std::chrono::seconds(20);
constexpr float kAudible = 1e-3f;

}  // namespace

float Recording::peak(int side) const {
  float loudest = 0.0f;
  for (size_t i = static_cast<size_t>(side); i < samples.size(); i += 2) {
    loudest = std::max(loudest, std::abs(samples[i]));
  }
  return loudest;
}

size_t Recording::audible_frames() const {
  size_t count = 0;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (std::abs(samples[i]) > kAudible || std::abs(samples[i + 1]) > kAudible) ++count;
  }
  return count;
}

signed char EndRecorder::callback(FSOUND_STREAM* stream, void*, int, void* user) {
  auto* recorder = static_cast<EndRecorder*>(user);
  int number = 0;
  {
    std::lock_guard lock(recorder->mutex);
    number = recorder->ends + 1;
  }
  if (recorder->on_end) recorder->on_end(stream, number);
  // Counted and announced under the lock, the last touch of the recorder: a waiter that
  // sees the count may destroy it at once.
  std::lock_guard lock(recorder->mutex);
  recorder->thread = std::this_thread::get_id();
  recorder->ends = number;
  recorder->arrived.notify_all();
  return 1;
}

bool EndRecorder::wait_for(int count) {
  std::unique_lock lock(mutex);
  return arrived.wait_for(lock, kEndDeadline, [&] { return ends >= count; });
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  auto give_up = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void SoundTest::SetUp() { start_engine(device_.folder() / "output.raw"); }

void SoundTest::TearDown() {
  if (engine_started_) FSOUND_Close();
  engine_started_ = false;
}

void SoundTest::start_engine(const std::filesystem::path& output_file) {
  output_file_ = output_file;
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", output_file.c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "1", 1);
  FSOUND_SetOutput(FSOUND_OUTPUT_WINMM);
  ASSERT_TRUE(FSOUND_Init(22050, 32, 0));
  engine_started_ = true;
}

Recording SoundTest::stop_engine() {
  FSOUND_Close();
  engine_started_ = false;
  return read_recording(output_file_);
}

Recording SoundTest::read_recording(const std::filesystem::path& file) {
  Recording recording;
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  recording.samples.resize(bytes.size() / sizeof(float));
  if (!recording.samples.empty()) {
    std::memcpy(recording.samples.data(), bytes.data(), recording.samples.size() * sizeof(float));
  }
  return recording;
}

std::string SoundTest::make_tone(const std::string& name, int rate, double seconds,
                                 double amplitude, double frequency) {
  std::filesystem::path host = device_.root() / "My Documents" / name;
  std::filesystem::create_directories(host.parent_path());
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(host.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (file == nullptr) return {};
  std::vector<double> samples(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] =
        amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
  }
  sf_write_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  return "\\My Documents\\" + name;
}

}  // namespace corv::testing
