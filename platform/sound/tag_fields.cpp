// ID3v2 is parsed here rather than taken from TagLib, because TagLib hands out frames
// re-rendered (Frame::render() re-encodes the text) and the programs need each frame's
// encoding byte and text exactly as the file holds them. TagLib reads the ID3v1 tag and
// the Vorbis comments, whose values are plain text.
#include "sound/tag_fields.h"

#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>

#include "corv/fsound.h"

namespace corv::sound {
namespace {

constexpr size_t kHeaderSize = 10;
// A tag larger than this is a broken size field; only this much is read.
constexpr size_t kLargestTag = 16 * 1024 * 1024;

constexpr uint8_t kTagUnsynchronised = 0x80;
constexpr uint8_t kTagExtendedHeader = 0x40;

// Frame format flags (second flag byte) of ID3v2.3 and ID3v2.4.
constexpr uint16_t kV3Compressed = 0x0080;
constexpr uint16_t kV3Encrypted = 0x0040;
constexpr uint16_t kV3Grouped = 0x0020;
constexpr uint16_t kV4Grouped = 0x0040;
constexpr uint16_t kV4Compressed = 0x0008;
constexpr uint16_t kV4Encrypted = 0x0004;
constexpr uint16_t kV4Unsynchronised = 0x0002;
constexpr uint16_t kV4DataLength = 0x0001;

// ID3v2.2 text frame ids and their ID3v2.3 successors.
constexpr std::pair<std::string_view, std::string_view> kVersion2Names[] = {
    {"TAL", "TALB"}, {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCP", "TCMP"},
    {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"}, {"TEN", "TENC"}, {"TFT", "TFLT"},
    {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"TMT", "TMED"},
    {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"},
    {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"},
    {"TPB", "TPUB"}, {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TS2", "TSO2"},
    {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSI", "TSIZ"}, {"TSP", "TSOP"}, {"TSS", "TSSE"},
    {"TST", "TSOT"}, {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"},
    {"TXX", "TXXX"}, {"TYE", "TYER"},
};

uint32_t big_endian(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  for (uint8_t byte : bytes) value = (value << 8) | byte;
  return value;
}

// Seven bits per byte; false when a byte has its top bit set.
bool syncsafe(std::span<const uint8_t> bytes, uint32_t& value) {
  value = 0;
  for (uint8_t byte : bytes) {
    if (byte & 0x80) return false;
    value = (value << 7) | byte;
  }
  return true;
}

// Undoes unsynchronisation: every 0xFF 0x00 pair was written for a single 0xFF.
std::vector<uint8_t> resynchronise(std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  out.reserve(data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    out.push_back(data[i]);
    if (data[i] == 0xFF && i + 1 < data.size() && data[i + 1] == 0x00) ++i;
  }
  return out;
}

bool is_frame_id(std::span<const uint8_t> id) {
  return std::all_of(id.begin(), id.end(),
                     [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

std::string frame_name(std::span<const uint8_t> id, int major) {
  std::string name(id.begin(), id.end());
  if (major == 2) {
    for (const auto& [old_name, new_name] : kVersion2Names) {
      if (name == old_name) return std::string(new_name);
    }
  }
  return name;
}

std::vector<uint8_t> read_bytes(std::ifstream& in, std::streamoff offset, size_t count) {
  std::vector<uint8_t> bytes(count);
  in.clear();
  in.seekg(offset);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// The ID3v2 tag at the start of an MP3 file.
std::vector<TagField> read_id3v2(const std::filesystem::path& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in) return {};
  std::vector<uint8_t> header = read_bytes(in, 0, kHeaderSize);
  uint32_t size = 0;
  if (header.size() < kHeaderSize || std::memcmp(header.data(), "ID3", 3) != 0 ||
      !syncsafe(std::span(header).subspan(6, 4), size)) {
    return {};
  }
  std::vector<uint8_t> tag = header;
  std::vector<uint8_t> body = read_bytes(in, kHeaderSize, std::min<size_t>(size, kLargestTag));
  tag.insert(tag.end(), body.begin(), body.end());
  return read_id3v2_text_frames(tag);
}

// ID3v1 fields are Latin-1; TagLib decodes them to Unicode and trims the padding, and
// to8Bit gives back the same Latin-1 bytes.
void add_id3v1(TagLib::ID3v1::Tag* tag, std::vector<TagField>& fields) {
  if (tag == nullptr) return;
  const std::pair<const char*, TagLib::String> kFields[] = {
      {"TITLE", tag->title()}, {"ARTIST", tag->artist()}, {"ALBUM", tag->album()}};
  for (const auto& [name, value] : kFields) {
    if (value.isEmpty()) continue;
    std::string latin1 = value.to8Bit(false);
    fields.emplace_back(FSOUND_TAGFIELD_ID3V1, name,
                        std::span(reinterpret_cast<const uint8_t*>(latin1.data()), latin1.size()));
  }
}

void add_vorbis_comments(const std::filesystem::path& host_path, std::vector<TagField>& fields) {
  TagLib::Ogg::Vorbis::File file(host_path.c_str(), false);
  if (!file.isValid() || file.tag() == nullptr) return;
  for (const auto& [name, values] : file.tag()->fieldListMap()) {
    std::string key = name.to8Bit(true);
    for (const TagLib::String& value : values) {
      std::string text = value.to8Bit(true);
      fields.emplace_back(FSOUND_TAGFIELD_VORBISCOMMENT, key,
                          std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
  }
}

}  // namespace

TagField::TagField(int field_type, std::string field_name, std::span<const uint8_t> value)
    : type(field_type), name(std::move(field_name)), bytes(value.begin(), value.end()) {
  bytes.resize(bytes.size() + kValuePadding, 0);
}

std::vector<TagField> read_id3v2_text_frames(std::span<const uint8_t> tag) {
  std::vector<TagField> fields;
  uint32_t declared = 0;
  if (tag.size() < kHeaderSize || std::memcmp(tag.data(), "ID3", 3) != 0 ||
      !syncsafe(tag.subspan(6, 4), declared)) {
    return fields;
  }
  const int major = tag[3];
  const uint8_t flags = tag[5];
  if (major < 2 || major > 4) return fields;
  // In ID3v2.2 this flag means the whole tag is compressed, with no scheme ever defined.
  if (major == 2 && (flags & kTagExtendedHeader)) return fields;

  std::span<const uint8_t> body = tag.subspan(kHeaderSize);
  body = body.first(std::min<size_t>(body.size(), declared));
  // Up to ID3v2.3 unsynchronisation covers the whole tag; in ID3v2.4 it is per frame.
  std::vector<uint8_t> resynchronised;
  if ((flags & kTagUnsynchronised) && major <= 3) {
    resynchronised = resynchronise(body);
    body = resynchronised;
  }

  size_t position = 0;
  if (flags & kTagExtendedHeader) {
    if (body.size() < 4) return fields;
    uint32_t extended = 0;
    if (major == 3) {
      position = 4 + static_cast<size_t>(big_endian(body.first(4)));  // size excludes itself
    } else if (syncsafe(body.first(4), extended)) {
      position = extended;  // size includes itself
    } else {
      return fields;
    }
  }

  const size_t frame_header = major == 2 ? 6 : 10;
  while (position + frame_header <= body.size()) {
    std::span<const uint8_t> header = body.subspan(position, frame_header);
    std::span<const uint8_t> id = header.first(major == 2 ? 3 : 4);
    if (!is_frame_id(id)) break;  // padding, or garbage after the last frame
    uint32_t size = 0;
    uint16_t frame_flags = 0;
    if (major == 2) {
      size = big_endian(header.subspan(3, 3));
    } else {
      if (major == 3 || !syncsafe(header.subspan(4, 4), size))
        size = big_endian(header.subspan(4, 4));
      frame_flags = static_cast<uint16_t>(big_endian(header.subspan(8, 2)));
    }
    position += frame_header;
    if (size > body.size() - position) break;
    std::span<const uint8_t> content = body.subspan(position, size);
    position += size;
    if (id[0] != 'T') continue;

    std::vector<uint8_t> frame_resynchronised;
    if (major == 3) {
      if (frame_flags & (kV3Compressed | kV3Encrypted)) continue;
      if (frame_flags & kV3Grouped) content = content.subspan(std::min<size_t>(1, content.size()));
    } else if (major == 4) {
      if (frame_flags & (kV4Compressed | kV4Encrypted)) continue;
      size_t skip = ((frame_flags & kV4Grouped) ? 1 : 0) + ((frame_flags & kV4DataLength) ? 4 : 0);
      content = content.subspan(std::min(skip, content.size()));
      if ((frame_flags & kV4Unsynchronised) || (flags & kTagUnsynchronised)) {
        frame_resynchronised = resynchronise(content);
        content = frame_resynchronised;
      }
    }
    fields.emplace_back(FSOUND_TAGFIELD_ID3V2, frame_name(id, major), content);
  }
  return fields;
}

std::vector<TagField> read_tag_fields(const std::filesystem::path& host_path, FileKind kind) {
  std::vector<TagField> fields;
  if (kind == FileKind::mp3) {
    fields = read_id3v2(host_path);
    TagLib::MPEG::File file(host_path.c_str(), false);
    if (file.isValid() && file.hasID3v1Tag()) add_id3v1(file.ID3v1Tag(), fields);
  } else if (kind == FileKind::ogg) {
    add_vorbis_comments(host_path, fields);
  }
  return fields;
}

}  // namespace corv::sound
