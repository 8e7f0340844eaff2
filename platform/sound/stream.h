// One playable sound: a decoder, the conversion to the output's rate and stereo, and what
// the programs know of it (device path, mode, tags, end callback). The engine owns every
// Stream and calls render() from the audio output with its lock held. A stream plays at
// whatever rate the output runs: it converts only while that differs from its own.
#pragma once

#include <samplerate.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corv/fsound.h"
#include "sound/decoder.h"
#include "sound/tag_fields.h"

namespace corv::sound {

class Stream {
 public:
  static std::unique_ptr<Stream> create(std::unique_ptr<Decoder> decoder, bool loop);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // The decoder's own rate: the output runs at it when nothing else plays.
  int rate() const { return decoder_->rate(); }
  // Plays at `output_rate` from the next block on, converting only when it differs from
  // rate(); false (and nothing changed) when no converter can be made for the pair. Frames
  // made for the previous rate and not yet mixed are dropped. Never on the audio thread:
  // a converter is allocated here.
  bool set_output_rate(int output_rate);

  // Mixes up to `frames` stereo frames at the output rate into `out`, scaled by `gain`
  // (left, right); returns how many it mixed. Fewer than asked: the stream has ended. With
  // `first`, `out` holds nothing yet: the stream writes its frames instead of adding them
  // (decoding straight into `out` where it can), and leaves the frames after them as they
  // were.
  size_t render(float* out, size_t frames, float gain_left, float gain_right, bool first);
  // Back to the first frame, ready to play again.
  void restart();
  bool ended() const { return ended_; }
  bool converts() const { return converter_ != nullptr; }
  uint64_t frames_rendered() const { return frames_rendered_; }
  int loops() const { return loops_; }

  // What the engine keeps about the stream for the programs.
  uintptr_t id = 0;            // the handle's value
  std::u16string device_path;  // for the log
  std::vector<TagField> tags;
  FSOUND_STREAMCALLBACK end_callback = nullptr;
  void* end_user = nullptr;
  int channel = -1;         // the channel it plays on, or -1
  uint64_t generation = 0;  // counts plays and stops, so a stale end report can be told

 private:
  Stream(std::unique_ptr<Decoder> decoder, bool loop);
  // Reads the next frames of the decoder as stereo into `stereo`, clamped to full scale,
  // up to `frames` (stereo decoders) or one block (others); 0 at the end of the sound (a
  // looping stream starts again instead, unless it holds no frames at all).
  size_t read_stereo(float* stereo, size_t frames);
  // Makes the next block of output frames; sets ended_ when there are no more.
  void produce();

  std::unique_ptr<Decoder> decoder_;
  int output_rate_ = 0;             // 0 until set_output_rate; then the rate render() makes
  SRC_STATE* converter_ = nullptr;  // null while the output runs at the decoder's rate
  double ratio_ = 1.0;              // output rate / decoder rate
  bool loop_;
  std::vector<float> decoded_;  // one block from the decoder, its own channel count
  std::vector<float> input_;    // that block as stereo
  size_t input_used_ = 0;       // frames of input_ the converter has taken
  size_t input_count_ = 0;
  bool input_ended_ = false;
  std::vector<float> output_;  // stereo frames at the output rate, not yet mixed
  size_t output_used_ = 0;
  size_t output_count_ = 0;
  bool ended_ = false;
  bool started_ = false;  // the decoder has been read since the last restart
  uint64_t frames_rendered_ = 0;
  int loops_ = 0;
};

}  // namespace corv::sound
