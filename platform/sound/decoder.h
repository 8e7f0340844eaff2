// Sources of sound for the engine's streams: files decoded by libsndfile (WAV, Ogg Vorbis,
// MP3) and tones computed on the spot (the beep). A decoder hands out interleaved float
// frames at its own rate and channel count, as decoded: the stream clamps those of a decoder
// whose samples may leave full scale.
#pragma once

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corv::sound {

class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual int channels() const = 0;
  virtual int rate() const = 0;
  // Reads up to `frames` frames into `samples` (frames × channels floats). 0 means the end:
  // MP3 frame counts are estimates, so the end is only known when a read comes back empty.
  virtual size_t read(float* samples, size_t frames) = 0;
  // Back to the first frame; false when that is impossible (the stream then ends).
  virtual bool rewind() = 0;
  // Every sample it gives is within [-1, 1] and a number, so nothing needs clamping.
  virtual bool within_full_scale() const { return false; }
};

// Major formats the engine plays, from libsndfile's format word.
enum class FileKind { wav, ogg, mp3, other };

// What a file must hold to be played: at least kShortestSound of sound, and a sample at
// kAudibleLevel or louder (on the channels that play) within the first kFirstLook. A ring
// that starts quietly plays, and so does a track after a long silent start; a file that
// stays silent for a whole minute, or holds only a click, is refused, so that the caller
// can fall back to another sound at once. Decoding a minute costs a few milliseconds for
// WAV and well under a tenth of a second for MP3.
constexpr double kShortestSound = 0.02;  // seconds
constexpr float kAudibleLevel = 0.001f;  // -60 dB of full scale
constexpr double kFirstLook = 60.0;      // seconds

class FileDecoder final : public Decoder {
 public:
  // Null when libsndfile cannot open the file, its format is not one we play, or it fails
  // the first look above; `refusal` then says why, with the decoder's own message where it
  // gave one.
  static std::unique_ptr<FileDecoder> open(const std::filesystem::path& host_path,
                                           std::string& refusal);
  ~FileDecoder() override;

  int channels() const override { return info_.channels; }
  int rate() const override { return info_.samplerate; }
  FileKind kind() const { return kind_; }
  size_t read(float* samples, size_t frames) override;
  bool rewind() override;
  bool within_full_scale() const override { return integer_samples_; }

 private:
  FileDecoder(std::filesystem::path host_path, SNDFILE* file, std::FILE* source,
              const SF_INFO& info, FileKind kind);
  // Decodes the start of the file as the first look above demands, then goes back to the
  // first frame; empty when the file may play, else why not.
  std::string first_look();

  std::filesystem::path host_path_;  // for reopening when a seek back fails
  SNDFILE* file_;                    // null after a failed reopen: reads give the end
  std::FILE* source_;                // the buffered file it reads, null with it
  SF_INFO info_;
  FileKind kind_;
  // The file holds integer PCM, which libsndfile scales into [-1, 1); float files, MP3 and
  // Vorbis may overshoot.
  bool integer_samples_;
};

// A short two-note chime, computed at the output rate: the device's beep.
class BeepDecoder final : public Decoder {
 public:
  explicit BeepDecoder(int rate);
  int channels() const override { return 1; }
  int rate() const override { return rate_; }
  size_t read(float* samples, size_t frames) override;
  bool rewind() override {
    position_ = 0;
    return true;
  }
  bool within_full_scale() const override { return true; }

 private:
  int rate_;
  std::vector<float> samples_;  // the whole beep
  size_t position_ = 0;
};

}  // namespace corv::sound
