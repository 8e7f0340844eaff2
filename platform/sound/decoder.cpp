#include "sound/decoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>

namespace corv::sound {
namespace {

// The sample rates a file may have; outside them libsamplerate's ratio limits (1:256) could
// be exceeded, and such files are broken headers rather than sound.
constexpr int kLowestRate = 1000;
constexpr int kHighestRate = 384000;
constexpr int kMostChannels = 16;

FileKind kind_of(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
      return FileKind::wav;
    case SF_FORMAT_OGG:
      return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS ? FileKind::ogg : FileKind::other;
    case SF_FORMAT_MPEG:
      return FileKind::mp3;
    default:
      return FileKind::other;
  }
}

bool integer_pcm(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
      return true;
    default:
      return false;
  }
}

// libsndfile reads MP3 and Ogg a few hundred bytes at a time, each a system call of its
// own on a file it opens itself; through a buffered stdio file those reads are copies out
// of one read of this size.
constexpr size_t kReadBuffer = 64 * 1024;

sf_count_t source_length(void* source) {
  struct stat status {};
  return ::fstat(::fileno(static_cast<std::FILE*>(source)), &status) == 0 ? status.st_size : -1;
}

sf_count_t source_seek(sf_count_t offset, int whence, void* source) {
  auto* file = static_cast<std::FILE*>(source);
  return ::fseeko(file, offset, whence) == 0 ? ::ftello(file) : -1;
}

sf_count_t source_read(void* bytes, sf_count_t count, void* source) {
  return static_cast<sf_count_t>(
      std::fread(bytes, 1, static_cast<size_t>(count), static_cast<std::FILE*>(source)));
}

sf_count_t source_write(const void*, sf_count_t, void*) { return 0; }  // read only

sf_count_t source_tell(void* source) { return ::ftello(static_cast<std::FILE*>(source)); }

// Opens the file for decoding, read through `source`; null (and `error` says why) when it
// does not open. close_file() closes both.
SNDFILE* open_file(const std::filesystem::path& host_path, SF_INFO& info, std::FILE*& source,
                   std::string& error) {
  info = SF_INFO{};
  source = std::fopen(host_path.c_str(), "rbe");  // e: not inherited by started programs
  if (source == nullptr) {
    error = std::strerror(errno);
    return nullptr;
  }
  std::setvbuf(source, nullptr, _IOFBF, kReadBuffer);
  SF_VIRTUAL_IO io{&source_length, &source_seek, &source_read, &source_write, &source_tell};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, source);
  if (file == nullptr) {
    error = std::string("libsndfile: ") + sf_strerror(nullptr);
    std::fclose(source);
    source = nullptr;
  }
  return file;
}

void close_file(SNDFILE*& file, std::FILE*& source) {
  if (file != nullptr) sf_close(file);
  if (source != nullptr) std::fclose(source);
  file = nullptr;
  source = nullptr;
}

}  // namespace

std::unique_ptr<FileDecoder> FileDecoder::open(const std::filesystem::path& host_path,
                                               std::string& refusal) {
  refusal.clear();
  SF_INFO info{};
  std::FILE* source = nullptr;
  SNDFILE* file = open_file(host_path, info, source, refusal);
  if (file == nullptr) return nullptr;
  FileKind kind = kind_of(info.format);
  if (kind == FileKind::other) {
    refusal = "not WAV, Ogg Vorbis or MP3 (format " + std::to_string(info.format) + ")";
  } else if (info.channels < 1 || info.channels > kMostChannels) {
    refusal = std::to_string(info.channels) + " channels";
  } else if (info.samplerate < kLowestRate || info.samplerate > kHighestRate) {
    refusal = "a rate of " + std::to_string(info.samplerate) + " Hz";
  }
  if (!refusal.empty()) {
    close_file(file, source);
    return nullptr;
  }
  std::unique_ptr<FileDecoder> decoder(new FileDecoder(host_path, file, source, info, kind));
  refusal = decoder->first_look();
  if (!refusal.empty()) return nullptr;
  return decoder;
}

std::string FileDecoder::first_look() {
  const size_t rate = static_cast<size_t>(info_.samplerate);
  const size_t channels = static_cast<size_t>(info_.channels);
  const size_t played_channels = std::min<size_t>(channels, 2);
  const size_t shortest = static_cast<size_t>(std::ceil(kShortestSound * rate));
  const size_t look = static_cast<size_t>(kFirstLook * rate);
  constexpr size_t kBlock = 4096;
  std::vector<float> block(kBlock * channels);
  size_t frames = 0;
  bool audible = false;
  // Stops at the first audible sample once the sound is long enough, so a sound that
  // starts at once costs a block or two.
  while (frames < look && !(audible && frames >= shortest)) {
    size_t got = read(block.data(), std::min(kBlock, look - frames));
    if (got == 0) break;
    for (size_t i = 0; i < got && !audible; ++i) {
      for (size_t side = 0; side < played_channels; ++side) {
        audible = audible || std::fabs(block[i * channels + side]) >= kAudibleLevel;
      }
    }
    frames += got;
  }
  // The decoder's own account of a read that stopped early, if it gave one.
  std::string decoder_says;
  if (file_ != nullptr && sf_error(file_) != SF_ERR_NO_ERROR) {
    decoder_says = std::string("; libsndfile: ") + sf_strerror(file_);
  }
  if (frames < shortest) {
    return "only " + std::to_string(frames) + " frames of sound" + decoder_says;
  }
  if (!audible) {
    return (frames < look
                ? std::string("silent throughout")
                : "silent in its first " + std::to_string(static_cast<int>(kFirstLook)) + " s") +
           decoder_says;
  }
  if (!rewind()) return "cannot go back to its start" + decoder_says;
  return {};
}

FileDecoder::FileDecoder(std::filesystem::path host_path, SNDFILE* file, std::FILE* source,
                         const SF_INFO& info, FileKind kind)
    : host_path_(std::move(host_path)),
      file_(file),
      source_(source),
      info_(info),
      kind_(kind),
      integer_samples_(integer_pcm(info.format)) {}

FileDecoder::~FileDecoder() { close_file(file_, source_); }

size_t FileDecoder::read(float* samples, size_t frames) {
  if (file_ == nullptr) return 0;
  sf_count_t got = sf_readf_float(file_, samples, static_cast<sf_count_t>(frames));
  return got > 0 ? static_cast<size_t>(got) : 0;
}

bool FileDecoder::rewind() {
  if (file_ != nullptr && sf_seek(file_, 0, SEEK_SET) == 0) return true;
  // Some decoders cannot seek (or seek only roughly); opening the file again always starts
  // at its first frame.
  close_file(file_, source_);
  SF_INFO info{};
  std::string error;
  file_ = open_file(host_path_, info, source_, error);
  if (file_ != nullptr &&
      (info.channels != info_.channels || info.samplerate != info_.samplerate)) {
    close_file(file_, source_);
  }
  return file_ != nullptr;
}

}  // namespace corv::sound
