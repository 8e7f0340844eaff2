// Files that exist but hold no sound to play: damaged, cut short, of another kind, a click
// or silence. The engine refuses them at the open, quickly and with a reason a caller can
// act on (FSOUND_GetError) and the decoder's words in the log; damaged files that still
// hold sound play to their end. Nothing reaches stderr either way.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "platform/sound/sound_fixture.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 22050;

std::vector<float> tone(double seconds, double amplitude) {
  std::vector<float> samples(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<float>(
        amplitude * std::sin(2.0 * std::numbers::pi * 441.0 * static_cast<double>(i) / kRate));
  }
  return samples;
}

std::vector<float> silence(double seconds) {
  return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f);
}

std::vector<float> operator+(std::vector<float> first, const std::vector<float>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

void write_sound(const fs::path& file, int format, const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = format;
  SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
  sf_write_float(sound, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(sound);
}

constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Keeps the given share of the file's bytes: a download or copy that stopped.
void cut(const fs::path& file, double share) {
  fs::resize_file(file, static_cast<uintmax_t>(static_cast<double>(fs::file_size(file)) * share));
}

// Zeroes the header of the first MPEG audio frame that starts after the middle of the file.
void break_frame_header_after_middle(const fs::path& file) {
  std::string bytes = read_bytes(file);
  for (size_t at = bytes.size() / 2; at + 4 < bytes.size(); ++at) {
    if (static_cast<uint8_t>(bytes[at]) == 0xFF &&
        (static_cast<uint8_t>(bytes[at + 1]) & 0xE0) == 0xE0) {
      bytes.replace(at, 4, 4, '\0');
      write_bytes(file, bytes);
      return;
    }
  }
  ADD_FAILURE() << "no frame header after the middle of " << file;
}

// What the engine does with the file; a refusal's log detail starts with its reason.
enum class Outcome { plays, silent, too_short, undecodable };

struct FileCase {
  const char* name;  // in \My Documents
  void (*make)(const fs::path& file);
  Outcome outcome;
};

const FileCase kCases[] = {
    {"empty.wav", [](const fs::path& file) { write_bytes(file, ""); }, Outcome::undecodable},
    {"shopping list.mp3",
     [](const fs::path& file) { write_bytes(file, "milk\neggs\nbread\ncoffee beans\n"); },
     Outcome::undecodable},
    // The fmt chunk's fields overwritten: no format, rate or channel count to be had.
    {"garbage header.wav",
     [](const fs::path& file) {
       write_sound(file, kWav, tone(0.5, 0.5));
       std::string bytes = read_bytes(file);
       bytes.replace(16, 20, "\x7f\x3a\xe1\x09garbage!garbage!");
       write_bytes(file, bytes);
     },
     Outcome::undecodable},
    {"cut in its header.wav",
     [](const fs::path& file) {
       write_sound(file, kWav, tone(0.5, 0.5));
       fs::resize_file(file, 30);
     },
     Outcome::undecodable},
    {"cut in half.wav",
     [](const fs::path& file) {
       write_sound(file, kWav, tone(1.0, 0.5));
       cut(file, 0.5);
     },
     Outcome::plays},
    {"broken frame.mp3",
     [](const fs::path& file) {
       write_sound(file, kMp3, tone(1.0, 0.5));
       break_frame_header_after_middle(file);
     },
     Outcome::plays},
    {"cut in half.mp3",
     [](const fs::path& file) {
       write_sound(file, kMp3, tone(1.0, 0.5));
       cut(file, 0.5);
     },
     Outcome::plays},
    // libsndfile learns an Ogg file's length from its last page, and refuses a file
    // whose last page is cut.
    {"cut in half.ogg",
     [](const fs::path& file) {
       write_sound(file, kOgg, tone(2.0, 0.5));
       cut(file, 0.5);
     },
     Outcome::undecodable},
    {"cut in its headers.ogg",
     [](const fs::path& file) {
       write_sound(file, kOgg, tone(2.0, 0.5));
       fs::resize_file(file, 100);
     },
     Outcome::undecodable},
    {"a click.wav", [](const fs::path& file) { write_sound(file, kWav, tone(0.0005, 0.5)); },
     Outcome::too_short},
    {"digital silence.wav", [](const fs::path& file) { write_sound(file, kWav, silence(2.0)); },
     Outcome::silent},
    {"digital silence.mp3", [](const fs::path& file) { write_sound(file, kMp3, silence(2.0)); },
     Outcome::silent},
    {"digital silence.ogg", [](const fs::path& file) { write_sound(file, kOgg, silence(2.0)); },
     Outcome::silent},
    {"below hearing.wav", [](const fs::path& file) { write_sound(file, kWav, tone(2.0, 0.0005)); },
     Outcome::silent},
    // A ring that starts quietly, or a track after a long silent start, still plays.
    {"quiet start.wav",
     [](const fs::path& file) { write_sound(file, kWav, tone(1.0, 0.003) + tone(0.3, 0.5)); },
     Outcome::plays},
    {"pause first.wav",
     [](const fs::path& file) { write_sound(file, kWav, silence(3.0) + tone(0.3, 0.5)); },
     Outcome::plays},
    {"long pause first.wav",
     [](const fs::path& file) { write_sound(file, kWav, silence(8.0) + tone(0.3, 0.5)); },
     Outcome::plays},
    {"a minute of silence first.wav",
     [](const fs::path& file) { write_sound(file, kWav, silence(61.0) + tone(0.3, 0.5)); },
     Outcome::silent},
};

Outcome outcome_of_refusal(const std::string& detail) {
  if (detail.starts_with("silent")) return Outcome::silent;
  if (detail.starts_with("only ")) return Outcome::too_short;
  return Outcome::undecodable;
}

const char* name_of(Outcome outcome) {
  switch (outcome) {
    case Outcome::plays:
      return "plays";
    case Outcome::silent:
      return "silent";
    case Outcome::too_short:
      return "too short";
    case Outcome::undecodable:
      return "undecodable";
  }
  return "?";
}

TEST_F(SoundTest, FilesWithoutSoundAreRefusedQuicklyWithTheirReason) {
  fs::path folder = device_.root() / "My Documents";
  fs::create_directories(folder);
  for (const FileCase& row : kCases) {
    SCOPED_TRACE(row.name);
    row.make(folder / row.name);
    if (::testing::Test::HasFatalFailure()) return;
    std::string device_path = std::string("\\My Documents\\") + row.name;
    size_t lines_before = log_lines("sound.open").size();

    StderrCapture stderr_capture;
    auto started = std::chrono::steady_clock::now();
    FSOUND_STREAM* stream = open(device_path);
    auto took = std::chrono::steady_clock::now() - started;
    FMOD_ERRORS error = FSOUND_GetError();
    EndRecorder recorder;
    bool ended = false;
    if (stream != nullptr) {
      FSOUND_Stream_SetEndCallback(stream, &EndRecorder::callback, &recorder);
      EXPECT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
      ended = recorder.wait_for(1);
      EXPECT_TRUE(FSOUND_Stream_Close(stream));
    }
    EXPECT_EQ(stderr_capture.finish(), "") << "the decoder wrote to the terminal";

    Outcome outcome = Outcome::plays;
    std::vector<std::string> lines = log_lines("sound.open");
    ASSERT_EQ(lines.size(), lines_before + 1);
    if (stream == nullptr) {
      EXPECT_EQ(error, FMOD_ERR_FILE_FORMAT);
      EXPECT_LT(took, std::chrono::milliseconds(100)) << "a caller retrying waits for this";
      EXPECT_EQ(json_field(lines.back(), "path"), device_path);
      std::string detail = json_field(lines.back(), "detail");
      EXPECT_FALSE(detail.empty()) << lines.back();
      outcome = outcome_of_refusal(detail);
    } else {
      EXPECT_EQ(error, FMOD_ERR_NONE);
      EXPECT_TRUE(ended) << "the stream never ended";
    }
    EXPECT_STREQ(name_of(outcome), name_of(row.outcome)) << lines.back();
  }
}

// A file that cannot be found, or read, says so apart from one that does not decode, so
// that a caller can tell "choose another file" from "try again".
TEST_F(SoundTest, MissingAndUnreadableFilesHaveTheirOwnReasons) {
  EXPECT_EQ(open("\\My Documents\\missing.wav"), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_NOTFOUND);
  EXPECT_EQ(open("\\My Documents"), nullptr) << "a folder";
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_NOTFOUND);

  std::string path = make_tone("locked.wav", kRate, 0.1, 0.5);
  fs::path host = device_.root() / "My Documents" / "locked.wav";
  fs::permissions(host, fs::perms::none);
  bool readable_anyway = std::ifstream(host).good();  // root reads everything
  FSOUND_STREAM* stream = open(path);
  if (readable_anyway) {
    EXPECT_NE(stream, nullptr);
    FSOUND_Stream_Close(stream);
  } else {
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_BAD);
  }
  fs::permissions(host, fs::perms::owner_all);

  // A call that succeeds leaves no error behind; the error is the calling thread's own.
  stream = open(path);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_NONE);
  EXPECT_EQ(open("\\My Documents\\missing.wav"), nullptr);
  FMOD_ERRORS other_thread = FMOD_ERR_FILE_FORMAT;
  std::thread([&] { other_thread = FSOUND_GetError(); }).join();
  EXPECT_EQ(other_thread, FMOD_ERR_NONE);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_NOTFOUND);
  EXPECT_TRUE(FSOUND_Stream_Close(stream));
  EXPECT_FALSE(FSOUND_Stream_Close(stream));
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);

  stop_engine();
  EXPECT_EQ(open(path), nullptr);
  EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);
}

}  // namespace
}  // namespace corv::testing
