// The stream engine behind the FSOUND calls, PlaySound and MessageBeep.
//
// Shape: streams (one decoder each, see stream.h) play on channels; the audio output
// (SDL2, float stereo at the host device's own rate) calls mix(), which sums the channels,
// applies the device's volume word and mute, and hands ended streams to the notifier
// thread. Channels 0..31 are the FSOUND software channels; two more carry the one-shot
// sound of PlaySound and the beep.
//
// Threads and locks:
// - Any thread may call the public functions.
// - The audio thread runs mix() with mutex_ held; it never logs, never opens files and
//   never calls back into the programs. (ALSA may report a problem of the output from
//   SDL's audio thread, outside mix(); that message is logged there, without any lock.)
// - With no output to open (no card, no sound server, no such driver) the failure is
//   remembered for a second, so the callers' retries are answered at once, and its
//   reason is logged once.
// - The output runs only while something sounds. SDL2 keeps a device's audio thread waking
//   for every block even while the device is paused, so the engine closes the SDL device
//   once a few silent blocks have followed the last sounding one (the tail of the sound has
//   then left SDL's buffers) and opens it again when a channel starts.
// - Rates: the output opens at the rate of the stream that starts it, so a stream playing
//   alone is never converted (a 44.1 kHz MP3 costs its decoding and little more). A stream
//   joining an output that runs at another rate converts to it (libsamplerate); a stream
//   that would sound alone on an output at another rate has the output opened again at
//   its own, except in the second after a beep, which a ring follows, and unless the
//   output has stopped mixing (closing a stalled device would wait as long as it stalls).
// - Latency: a stream is put on its channel, at the output's rate, before the output starts,
//   so the first block carries it; after a beep the output stays open for the ring that
//   follows a second later, with blocks of about 10 ms, the longest the joining ring waits
//   (an output running with longer blocks is opened again with short ones once nothing
//   sounds after the beep). Elsewhere blocks are long, up to a tenth of a second: each
//   block costs the audio thread a wake-up.
// - The notifier thread (started with the first output, living as long as the process)
//   calls end callbacks without any lock held, so a callback may sleep and may call every
//   FSOUND function. It also closes the output when the mixer reports it drained (or opens
//   it again with a ring's short blocks when the mixer asks, after a beep), and while
//   the output runs it re-reads the volume and sound profile from device.conf, so a change
//   made by another process of the device is heard within a quarter second. While nothing
//   sounds it sleeps without a timeout; every play re-reads the settings itself.
// - output_mutex_ is taken before mutex_, never the other way round, and neither is held
//   while a callback runs. The output is closed without mutex_ held, because closing waits
//   for the audio thread, which may be waiting for mutex_.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corv/fsound.h"
#include "sound/stream.h"

namespace corv::sound {

// What tests may ask of a stream.
struct StreamState {
  bool open = false;
  bool playing = false;  // on a channel, paused or not
  bool paused = false;
  int channel = -1;
  uint64_t frames_rendered = 0;  // output frames mixed since the last play
  int loops = 0;                 // times a looping stream started again by itself
};

class Engine {
 public:
  // The process's engine. It is never destroyed: the audio and notifier threads may
  // still run while the process exits.
  static Engine& instance();

  bool initialise(int max_channels);
  void close();

  FSOUND_STREAM* open_stream(const char* path, unsigned int mode);
  bool set_end_callback(FSOUND_STREAM* handle, FSOUND_STREAMCALLBACK callback, void* user);
  int play(int channel, FSOUND_STREAM* handle);
  bool stop(FSOUND_STREAM* handle);
  bool close_stream(FSOUND_STREAM* handle);
  bool set_paused(int channel, bool paused);
  bool tag_count(FSOUND_STREAM* handle, int* count);
  bool tag_field(FSOUND_STREAM* handle, int index, int* type, char** name, void** value,
                 int* length);

  // PlaySound: one file at a time; a new one replaces the old. With wait, returns when
  // the sound has ended (or was replaced or stopped).
  bool play_once(const std::u16string& device_path, bool wait);
  void stop_once();
  bool beep();

  // The device's master level and mute, applied from the next mixed block on.
  void apply_volume_word(uint32_t word);
  void apply_muted(bool muted);

  // For tests.
  StreamState stream_state(FSOUND_STREAM* handle);
  int output_rate();
  bool output_running();  // the SDL device is open and its audio thread runs
  std::thread::id audio_thread_id() const { return audio_thread_.load(); }

 private:
  static constexpr int kSoftwareChannels = 32;
  static constexpr int kOneShotChannel = 32;
  static constexpr int kBeepChannel = 33;
  static constexpr int kChannelCount = 34;

  struct Channel {
    std::shared_ptr<Stream> stream;
    bool paused = false;
  };

  // A report from the audio thread to the notifier.
  struct Notice {
    uintptr_t stream_id;  // 0 for the one-shot and beep channels
    uint64_t generation;
    std::u16string device_path;
  };

  Engine() = default;
  // The output's callback (SDL's audio thread).
  static void audio_callback(void* engine, uint8_t* bytes, int length);
  void mix(float* out, size_t frames);
  void notifier_loop();
  void deliver(const Notice& notice);
  void refresh_settings();
  // Opens the output if it is closed, at `wanted_rate` (0: the rate it last ran at, else
  // the device's own), with short blocks when a ring is to join it, and re-reads the
  // device's level and profile, so that a change made by another process while nothing
  // played applies from the first block. output_mutex_ held.
  bool start_output_locked(int wanted_rate, bool ring_follows = false);
  // Makes the stream on channel `index` play at `rate`; mutex_ held.
  void set_channel_rate_locked(int index, int rate);
  // Closes the SDL device alone, keeping SDL's audio and the channels, to open it again at
  // another rate. output_mutex_ held, mutex_ not held.
  void close_device_locked();
  // The running output keeps mixing, so closing it returns at once (closing waits for the
  // audio thread's block, and a stalled device would hold the caller as long as it
  // stalls); one that has just opened is given a few blocks' time to show it. mutex_ held
  // through `lock`, which the wait releases; device_ open.
  bool mixing_locked(std::unique_lock<std::mutex>& lock);
  // Remembers that the output could not be opened, and logs why once. output_mutex_ held.
  void output_failed_locked(const std::string& request, const std::string& reason);
  void close_output_locked();  // output_mutex_ held, mutex_ not held
  // Closes the output when the mixer has drained it and nothing has started since.
  void close_output_if_drained();
  // Opens the running output again with the short blocks of a ring, at its rate, when
  // nothing sounds on it and it mixes.
  void open_with_ring_blocks();
  bool sounding_locked() const;  // some channel plays and is not paused; mutex_ held
  bool play_on_extra_channel(int channel, std::unique_ptr<Decoder> decoder,
                             const std::u16string& device_path, bool wait);
  std::shared_ptr<Stream> find(FSOUND_STREAM* handle);  // mutex_ held

  std::mutex output_mutex_;
  uint32_t device_ = 0;             // the SDL audio device; 0 while the output is closed
  bool audio_initialised_ = false;  // SDL's audio subsystem is initialised
  bool fsound_open_ = false;        // between FSOUND_Init and FSOUND_Close
  // The driver settings of the last failed opening of the output, and until when another
  // opening with the same settings fails without trying; empty after a success.
  std::string failed_request_;
  std::chrono::steady_clock::time_point retry_output_at_{};
  std::string logged_failure_;  // the reason last logged, so that it is said once
  std::chrono::steady_clock::time_point failure_logged_at_{};

  std::mutex mutex_;
  // Frames per second of the output, or of its last opening while FSOUND is initialised
  // and the device is closed; 0 once both are closed.
  int output_rate_ = 0;
  bool output_running_ = false;  // device_ is open
  int silent_blocks_ = 0;        // blocks mixed since one last had a channel sounding
  bool drained_ = false;         // the mixer asks the notifier to close the output
  bool ring_blocks_ = false;     // the output was opened with the short blocks of a ring
  bool reblock_ = false;         // the mixer asks the notifier for the short blocks
  std::chrono::steady_clock::time_point opened_at_{};    // the output's last opening
  std::chrono::steady_clock::time_point last_mix_at_{};  // the mixer's last block, if any
  uint64_t blocks_mixed_ = 0;                            // since the output's last opening
  std::condition_variable mixing_started_;               // the output has shown that it mixes
  std::chrono::duration<double> block_seconds_{0.0};     // the length of the output's block
  // Silent blocks do not count towards closing the output before this: a ring follows.
  std::chrono::steady_clock::time_point keep_output_until_{};
  int max_channels_ = kSoftwareChannels;
  uintptr_t next_id_ = 1;  // handles are numbers, never addresses, and never reused
  std::map<uintptr_t, std::shared_ptr<Stream>> streams_;
  std::array<Channel, kChannelCount> channels_;
  std::vector<std::shared_ptr<Stream>> retired_;  // ended one-shots, freed by the notifier
  std::deque<Notice> notices_;
  std::condition_variable notice_ready_;
  std::condition_variable extra_channel_changed_;  // a one-shot or beep ended or was replaced
  bool notifier_started_ = false;

  std::atomic<float> gain_left_{1.0f};
  std::atomic<float> gain_right_{1.0f};
  std::atomic<bool> muted_{false};
  std::atomic<std::thread::id> audio_thread_{};
  std::atomic<std::thread::id> notifier_thread_{};
};

// The level of one half of a volume word (0..0xFFFF) as a gain.
float volume_gain(uint32_t level);

}  // namespace corv::sound
