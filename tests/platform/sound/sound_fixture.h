// A test device with the sound engine on SDL's disk driver: everything the engine plays is
// written as raw float stereo frames, which the tests read after FSOUND_Close. The disk
// driver runs much faster than real time, so sounds of a second end in a few tens of
// milliseconds.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corv/fsound.h"
#include "sound/sound_engine.h"
#include "support/test_device.h"

namespace corv::testing {

// Stereo frames the output wrote, as floats.
struct Recording {
  std::vector<float> samples;  // left, right, left, right, ...
  size_t frames() const { return samples.size() / 2; }
  float peak(int side) const;     // 0 left, 1 right
  size_t audible_frames() const;  // frames with either side above a small threshold
  size_t audible_frames(int side) const;
};

// Collects what the disk driver writes across every opening of the output. The engine
// closes its output between sounds and the driver empties its file at each opening, so the
// file is a FIFO that a thread of this reads while the engine records.
class OutputCapture {
 public:
  explicit OutputCapture(std::filesystem::path fifo);
  ~OutputCapture();
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;
  // Everything written so far; call once the output is closed. Removes the FIFO.
  Recording finish();

 private:
  void read_loop();

  std::filesystem::path fifo_;
  int fifo_fd_ = -1;
  int stop_fds_[2] = {-1, -1};  // a pipe; a byte on it ends the reading
  std::vector<char> bytes_;     // written by the reader thread until it is joined
  std::thread reader_;
};

// Counts end callbacks and remembers the thread of the last one; `on_end` (optional) runs
// inside the callback, on the engine's notifier thread.
struct EndRecorder {
  static signed char callback(FSOUND_STREAM* stream, void* buffer, int length, void* user);
  // Waits (up to a generous deadline) until at least `count` ends have arrived.
  bool wait_for(int count);

  std::mutex mutex;
  std::condition_variable arrived;
  int ends = 0;
  std::thread::id thread;
  std::function<void(FSOUND_STREAM*, int)> on_end;  // stream, number of this end (1, 2, ...)
};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the engine, recording through a FIFO at `output_file` (or discarding, for
  // /dev/null).
  void start_engine(const std::filesystem::path& output_file);
  // Closes the engine and returns what it wrote since start_engine.
  Recording stop_engine();
  // Reads a file the disk driver wrote in one opening of the output.
  static Recording read_recording(const std::filesystem::path& file);

  // Writes a 16-bit mono WAV sine tone into the device and returns its device path in
  // the device's code page, ready for FSOUND_Stream_Open.
  std::string make_tone(const std::string& name, int rate, double seconds, double amplitude,
                        double frequency = 440.0);

  FSOUND_STREAM* open(const std::string& device_path, unsigned int mode = FSOUND_NORMAL) {
    return FSOUND_Stream_Open(device_path.c_str(), mode, 0, 0);
  }
  static sound::StreamState state(FSOUND_STREAM* stream) {
    return sound::Engine::instance().stream_state(stream);
  }

  TestDevice device_;
  std::unique_ptr<OutputCapture> capture_;
  bool engine_started_ = false;
};

// While it lives, whatever the process writes to its stderr (file descriptor 2) goes to a
// file instead; finish() puts stderr back and returns what was written.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string finish();

 private:
  int saved_fd_ = -1;  // the real stderr while the capture runs
  std::filesystem::path file_;
};

// Waits until `condition` holds, up to a generous deadline; false when it never did.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds deadline = std::chrono::seconds(20));

}  // namespace corv::testing
