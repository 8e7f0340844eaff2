/*
 * Plays the engine into SDL's disk driver, pointed at a FIFO instead of a plain file, so that a
 * test gets the mixed output back as float samples. A capture must be reading before FSOUND
 * starts; its thread gathers the bytes until the engine is stopped and the output has closed, and
 * they are then handed over as a recording. Around that path are helpers that write test tones,
 * wait for end callbacks or conditions within a deadline, and divert stderr to a temporary file.
 */
#include "platform/sound/sound_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>

namespace corv::testing {
namespace {

constexpr auto kEndDeadline = std::chrono::seconds(20);
// About 33 steps of a 16-bit sample. A tone's zero crossings fall below it, so audible counts come
// out slightly short of the tone's length.
constexpr float kAudible = 1e-3f;

// The bytes are raw floats, left and right in turn. An incomplete float at the end is dropped: 10
// bytes give 2 samples.
Recording recording_of(const std::vector<char>& bytes) {
  Recording recording;
  recording.samples.resize(bytes.size() / sizeof(float));
  if (!recording.samples.empty()) {
    std::memcpy(recording.samples.data(), bytes.data(), recording.samples.size() * sizeof(float));
  }
  return recording;
}

}  // namespace

// Side 0 is left and 1 is right: for samples 0.1, -0.5, 0.3, 0.2 the peaks are 0.3 and 0.5.
float Recording::peak(int side) const {
  float loudest = 0.0f;
  for (size_t i = static_cast<size_t>(side); i < samples.size(); i += 2) {
    loudest = std::max(loudest, std::abs(samples[i]));
  }
  return loudest;
}

// A frame counts once if either side is audible, so a sound that moves from left to right is still
// counted whole.
size_t Recording::audible_frames() const {
  size_t count = 0;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (std::abs(samples[i]) > kAudible || std::abs(samples[i + 1]) > kAudible) ++count;
  }
  return count;
}

size_t Recording::audible_frames(int side) const {
  size_t count = 0;
  for (size_t i = static_cast<size_t>(side); i < samples.size(); i += 2) {
    if (std::abs(samples[i]) > kAudible) ++count;
  }
  return count;
}

OutputCapture::OutputCapture(std::filesystem::path fifo) : fifo_(std::move(fifo)) {
  // mkfifo fails on a path that exists, so a leftover from an earlier run goes first.
  std::filesystem::remove(fifo_);
  EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0) << fifo_;
  // Opened for reading and writing, so that this never blocks and never sees an end while
  // the driver closes and opens the FIFO between sounds.
  fifo_fd_ = ::open(fifo_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(fifo_fd_, 0) << fifo_;
  EXPECT_EQ(::pipe2(stop_fds_, O_CLOEXEC), 0);
  // Started last, because the loop uses both the FIFO and the stop pipe.
  reader_ = std::thread([this] { read_loop(); });
}

OutputCapture::~OutputCapture() { finish(); }

void OutputCapture::read_loop() {
  char block[65536];
  for (;;) {
    pollfd watched[2] = {{fifo_fd_, POLLIN, 0}, {stop_fds_[0], POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) continue;
    // Read what is there before looking at the stop: the driver has written its last
    // block before the output closed, and the stop comes after that.
    ssize_t got = 0;
    // The descriptor does not block, so the read fails once the FIFO is empty and the loop goes
    // back to poll.
    while ((got = ::read(fifo_fd_, block, sizeof block)) > 0) {
      bytes_.insert(bytes_.end(), block, block + got);
    }
    if (watched[1].revents != 0) return;
  }
}

// May be called again: the thread is joined once, and later calls return the same bytes. They need
// no lock because they are read only after the join.
Recording OutputCapture::finish() {
  if (reader_.joinable()) {
    char stop = 0;
    EXPECT_EQ(::write(stop_fds_[1], &stop, 1), 1);
    reader_.join();
    ::close(fifo_fd_);
    ::close(stop_fds_[0]);
    ::close(stop_fds_[1]);
    std::filesystem::remove(fifo_);
  }
  return recording_of(bytes_);
}

signed char EndRecorder::callback(FSOUND_STREAM* stream, void*, int, void* user) {
  auto* recorder = static_cast<EndRecorder*>(user);
  int number = 0;
  {
    std::lock_guard lock(recorder->mutex);
    number = recorder->ends + 1;
  }
  // Called without the lock, so it may use the recorder itself, and before the count rises, so a
  // waiter knows it has finished.
  if (recorder->on_end) recorder->on_end(stream, number);
  // Counted and announced under the lock, the last touch of the recorder: a waiter that
  // sees the count may destroy it at once.
  std::lock_guard lock(recorder->mutex);
  recorder->thread = std::this_thread::get_id();
  recorder->ends = number;
  recorder->arrived.notify_all();
  return 1;
}

// The count is the total since the recorder was made, not further ends: after one end, wait for 2
// to see the next.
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

// Descriptor 2 itself is replaced, so messages that C libraries write are caught too.
StderrCapture::StderrCapture() {
  char name[] = "/tmp/corv-stderr-XXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) return;
  file_ = name;
  std::fflush(stderr);
  saved_fd_ = ::dup(2);
  ::dup2(fd, 2);
  ::close(fd);
}

StderrCapture::~StderrCapture() { finish(); }

std::string StderrCapture::finish() {
  if (saved_fd_ < 0) return {};
  std::fflush(stderr);
  ::dup2(saved_fd_, 2);
  ::close(saved_fd_);
  // Makes a second call, such as the destructor's, do nothing.
  saved_fd_ = -1;
  std::ifstream in(file_, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file_);
  return text;
}

void SoundTest::SetUp() { start_engine(device_.folder() / "output.raw"); }

void SoundTest::TearDown() {
  if (engine_started_) stop_engine();
}

void SoundTest::start_engine(const std::filesystem::path& output_file) {
  // The old capture goes before the new one is made: its end removes its path, which would be the
  // new FIFO if both use the same file.
  capture_.reset();
  // A capture replaces its path with a FIFO, which must not happen to /dev/null.
  if (output_file != "/dev/null") capture_ = std::make_unique<OutputCapture>(output_file);
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", output_file.c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "1", 1);
  FSOUND_SetOutput(FSOUND_OUTPUT_WINMM);
  // On failure this returns at once, and TearDown then has no engine to stop.
  ASSERT_TRUE(FSOUND_Init(22050, 32, 0));
  engine_started_ = true;
}

Recording SoundTest::stop_engine() {
  FSOUND_Close();
  engine_started_ = false;
  // A one-shot may keep the output running a little longer; the driver must have closed the
  // FIFO before the capture stops reading it.
  EXPECT_TRUE(eventually([] { return !sound::Engine::instance().output_running(); }));
  if (!capture_) return {};
  Recording recording = capture_->finish();
  capture_.reset();
  return recording;
}

Recording SoundTest::read_recording(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return recording_of(
      std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// Writes to the host path but returns the device path, which is what the sound calls take. The
// length is cut to whole samples: 0.1 s at 22050 gives 2205. An amplitude of 1.0 is full scale.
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
