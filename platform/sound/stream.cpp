#include "sound/stream.h"

#include <algorithm>

#include "sound/clamp_samples.h"

namespace corv::sound {
namespace {

constexpr size_t kBlockFrames = 1024;
// The converter's output block: room for one input block at the largest ratio (1:256 is
// libsamplerate's limit; the decoder's rate limits keep ratios far below it).
constexpr size_t kOutputBlockFrames = 8192;
// produce() calls without input taken or output made before the stream is given up as
// broken, so that a converter that stalls can never hang the output.
constexpr int kMostIdleRounds = 64;

// Puts `frames` stereo frames of `source`, scaled per side, into `target`: added to what
// it holds (kAdd) or in its place. Four frames at a time, which the compiler vectorises at
// -O2.
template <bool kAdd>
void put_scaled(float* __restrict target, const float* __restrict source, size_t frames,
                float gain_left, float gain_right) {
  auto put = [](float& to, float value) { to = kAdd ? to + value : value; };
  size_t frame = 0;
  for (; frame + 4 <= frames; frame += 4) {
    float* __restrict to = target + 2 * frame;
    const float* __restrict from = source + 2 * frame;
    put(to[0], from[0] * gain_left);
    put(to[1], from[1] * gain_right);
    put(to[2], from[2] * gain_left);
    put(to[3], from[3] * gain_right);
    put(to[4], from[4] * gain_left);
    put(to[5], from[5] * gain_right);
    put(to[6], from[6] * gain_left);
    put(to[7], from[7] * gain_right);
  }
  for (; frame < frames; ++frame) {
    put(target[2 * frame], source[2 * frame] * gain_left);
    put(target[2 * frame + 1], source[2 * frame + 1] * gain_right);
  }
}

// Scales `frames` stereo frames where they are; at full level there is nothing to do.
void scale_in_place(float* samples, size_t frames, float gain_left, float gain_right) {
  if (gain_left == 1.0f && gain_right == 1.0f) return;
  for (size_t frame = 0; frame < frames; ++frame) {
    samples[2 * frame] *= gain_left;
    samples[2 * frame + 1] *= gain_right;
  }
}

}  // namespace

std::unique_ptr<Stream> Stream::create(std::unique_ptr<Decoder> decoder, bool loop) {
  if (!decoder) return nullptr;
  return std::unique_ptr<Stream>(new Stream(std::move(decoder), loop));
}

Stream::Stream(std::unique_ptr<Decoder> decoder, bool loop)
    : decoder_(std::move(decoder)),
      loop_(loop),
      decoded_(
          decoder_->channels() == 2 ? 0 : kBlockFrames * static_cast<size_t>(decoder_->channels())),
      input_(kBlockFrames * 2),
      output_(kOutputBlockFrames * 2) {}

bool Stream::set_output_rate(int output_rate) {
  if (output_rate <= 0) return false;
  if (output_rate == output_rate_) return true;
  const double ratio = static_cast<double>(output_rate) / rate();
  SRC_STATE* converter = nullptr;
  if (output_rate != rate()) {
    if (!src_is_valid_ratio(ratio)) return false;
    // The cheapest of libsamplerate's band-limited converters: at 44.1 to 48 kHz it costs
    // about six times the MP3 decoding, which is why the output runs at the stream's own
    // rate whenever it can and this is only the fallback.
    int error = 0;
    converter = src_new(SRC_SINC_FASTEST, 2, &error);
    if (converter == nullptr) return false;
  }
  const size_t unmixed = output_count_ - output_used_;
  if (converter_ == nullptr && converter != nullptr) {
    // The frames not yet mixed are the decoder's own: the converter takes them first.
    std::copy_n(output_.begin() + static_cast<std::ptrdiff_t>(2 * output_used_), 2 * unmixed,
                input_.begin());
    input_used_ = 0;
    input_count_ = unmixed;
    output_used_ = output_count_ = 0;
  } else if (converter_ != nullptr && converter == nullptr) {
    // What the converter had not yet taken plays as it is; what it made, and holds, goes.
    const size_t untaken = input_count_ - input_used_;
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(2 * input_used_), 2 * untaken,
                output_.begin());
    output_used_ = 0;
    output_count_ = untaken;
    input_used_ = input_count_ = 0;
  } else {
    output_used_ = output_count_ = 0;
  }
  if (converter_ != nullptr) src_delete(converter_);
  converter_ = converter;
  ratio_ = ratio;
  output_rate_ = output_rate;
  return true;
}

Stream::~Stream() {
  if (converter_ != nullptr) src_delete(converter_);
}

void Stream::restart() {
  if (started_) {
    if (!decoder_->rewind()) {
      ended_ = true;
      return;
    }
  }
  if (converter_ != nullptr) src_reset(converter_);
  input_used_ = input_count_ = 0;
  output_used_ = output_count_ = 0;
  input_ended_ = ended_ = started_ = false;
  frames_rendered_ = 0;
  loops_ = 0;
}

size_t Stream::read_stereo(float* stereo, size_t frames) {
  const int channels = decoder_->channels();
  if (channels != 2) frames = std::min(frames, kBlockFrames);
  started_ = true;
  // A stereo decoder writes straight into the block; others go through decoded_.
  float* target = channels == 2 ? stereo : decoded_.data();
  size_t got = decoder_->read(target, frames);
  if (got == 0 && loop_) {
    // A file that gives nothing even from its start ends, looping or not.
    if (!decoder_->rewind()) return 0;
    got = decoder_->read(target, frames);
    if (got > 0) ++loops_;
  }
  if (channels != 2) {
    for (size_t i = 0; i < got; ++i) {
      const float* frame = &decoded_[i * static_cast<size_t>(channels)];
      // Mono plays on both sides; of more channels the first two are the front pair.
      stereo[2 * i] = frame[0];
      stereo[2 * i + 1] = channels > 1 ? frame[1] : frame[0];
    }
  }
  if (!decoder_->within_full_scale()) clamp_samples(stereo, 2 * got);
  return got;
}

void Stream::produce() {
  output_used_ = output_count_ = 0;
  if (converter_ == nullptr) {
    output_count_ = read_stereo(output_.data(), kBlockFrames);
    if (output_count_ == 0) ended_ = true;
    return;
  }
  for (int round = 0; round < kMostIdleRounds; ++round) {
    if (input_used_ == input_count_ && !input_ended_) {
      input_used_ = 0;
      input_count_ = read_stereo(input_.data(), kBlockFrames);
      input_ended_ = input_count_ == 0;
    }
    SRC_DATA data{};
    data.data_in = input_.data() + 2 * input_used_;
    data.input_frames = static_cast<long>(input_count_ - input_used_);
    data.data_out = output_.data();
    data.output_frames = static_cast<long>(kOutputBlockFrames);
    data.end_of_input = input_ended_ ? 1 : 0;
    data.src_ratio = ratio_;
    if (src_process(converter_, &data) != 0) break;
    input_used_ += static_cast<size_t>(data.input_frames_used);
    output_count_ = static_cast<size_t>(data.output_frames_gen);
    if (output_count_ > 0) return;
    // At the end of the input the converter gives out what it holds, then nothing.
    if (input_ended_) break;
  }
  ended_ = true;
}

size_t Stream::render(float* out, size_t frames, float gain_left, float gain_right, bool first) {
  size_t done = 0;
  while (done < frames && !ended_) {
    float* target = out + 2 * done;
    if (output_used_ == output_count_) {
      if (first && converter_ == nullptr) {
        // Nothing is in `out` and nothing converts: the decoder writes there itself, which
        // spares a buffer, a copy and the zeroing of the block.
        const size_t got = read_stereo(target, frames - done);
        if (got == 0) {
          ended_ = true;
        } else {
          scale_in_place(target, got, gain_left, gain_right);
          done += got;
        }
        continue;
      }
      produce();
      continue;
    }
    const size_t count = std::min(frames - done, output_count_ - output_used_);
    const float* source = output_.data() + 2 * output_used_;
    if (first) {
      put_scaled<false>(target, source, count, gain_left, gain_right);
    } else {
      put_scaled<true>(target, source, count, gain_left, gain_right);
    }
    output_used_ += count;
    done += count;
  }
  frames_rendered_ += done;
  return done;
}

}  // namespace corv::sound
