// A sound file's tags as the stream engine hands them out (FSOUND_Stream_GetTagField):
// ID3v2 text frames with their raw bytes, ID3v1 fields, and Vorbis comments.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "sound/decoder.h"

namespace corv::sound {

struct TagField {
  TagField(int type, std::string name, std::span<const uint8_t> value);
  int type;          // FSOUND_TAGFIELD_VORBISCOMMENT, _ID3V1 or _ID3V2
  std::string name;  // frame id or field name, terminated
  // The value's bytes followed by kValuePadding zero bytes, so callers may read it as
  // terminated single-byte or UTF-16 text (an ID3v2 UTF-16 text starts at an odd offset).
  std::vector<uint8_t> bytes;
  int length() const { return static_cast<int>(bytes.size() - kValuePadding); }

  static constexpr size_t kValuePadding = 4;
};

// Every tag field of a file that the engine decodes: for MP3 the ID3v2 text frames and
// then the ID3v1 title, artist and album; for Ogg Vorbis the comments. WAV files give none.
std::vector<TagField> read_tag_fields(const std::filesystem::path& host_path, FileKind kind);

// The text frames ("T..." ids) of the ID3v2 tag that `tag` starts with, possibly cut short.
// Values are the frames' contents as written (encoding byte, then the text), after the
// unsynchronisation is undone and the grouping and data-length bytes are skipped;
// compressed and encrypted frames are left out. ID3v2.2 ids are given their ID3v2.3 names
// (TT2 becomes TIT2). Parsing stops at padding or at the first frame that does not fit.
std::vector<TagField> read_id3v2_text_frames(std::span<const uint8_t> tag);

}  // namespace corv::sound
