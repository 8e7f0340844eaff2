// The track texts of the sleep player, read from the tag fields the engine hands out.
#include "app/sound/track_info.h"

#include <cstdint>
#include <cstring>

#include "app/sound/path_file_name.h"
#include "app/sound/sleep_state.h"
#include "corv/text.h"

namespace {

constexpr int TagTextLength = TagTextCapacity - 1;
// Enough bytes for TagTextLength characters in any of the device's code pages.
constexpr int LongestConvertedPrefix = 4 * TagTextLength;

// ID3v2 text encodings: the first byte of a text frame.
constexpr uint8_t Id3Latin1 = 0;
constexpr uint8_t Id3Utf16 = 1;

enum TrackKind { KindTitle, KindArtist, KindAlbum, KindCount };

// Field names of each kind: Vorbis comments and ID3v1 first, then the ID3v2 frame id.
struct KindName {
  const char* name;
  TrackKind kind;
};
constexpr KindName KindNames[] = {
    {"TITLE", KindTitle}, {"TIT2", KindTitle},  {"ARTIST", KindArtist},
    {"TPE1", KindArtist}, {"ALBUM", KindAlbum}, {"TALB", KindAlbum},
};

bool IsHighSurrogate(WCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Ends the text after at most TagTextLength units, never between the two halves of a
// surrogate pair.
void Terminate(WCHAR (&text)[TagTextCapacity], int units) {
  if (units > TagTextLength) units = TagTextLength;
  if (units == TagTextLength && IsHighSurrogate(text[units - 1])) --units;
  text[units] = u'\0';
}

// Bytes up to the first zero byte, at most count.
int TerminatedLength(const uint8_t* bytes, int count) {
  const void* zero = std::memchr(bytes, 0, static_cast<size_t>(count));
  return zero == nullptr ? count : static_cast<int>(static_cast<const uint8_t*>(zero) - bytes);
}

void FromLatin1(const uint8_t* bytes, int count, WCHAR (&text)[TagTextCapacity]) {
  int units = 0;
  for (; units < count && units < TagTextLength && bytes[units] != 0; ++units) {
    text[units] = static_cast<WCHAR>(bytes[units]);
  }
  text[units] = u'\0';
}

// UTF-16 up to the first zero unit; a lone last byte is dropped.
void FromUtf16(const uint8_t* bytes, int count, bool bigEndian, WCHAR (&text)[TagTextCapacity]) {
  int units = 0;
  for (int at = 0; at + 1 < count && units < TagTextCapacity; at += 2) {
    WCHAR unit = bigEndian ? static_cast<WCHAR>((bytes[at] << 8) | bytes[at + 1])
                           : static_cast<WCHAR>(bytes[at] | (bytes[at + 1] << 8));
    if (unit == 0) break;
    text[units++] = unit;
  }
  Terminate(text, units);
}

// ID3v2 encoding 1: the byte-order mark, when there is one, says the order and is not text.
void FromUtf16WithMark(const uint8_t* bytes, int count, WCHAR (&text)[TagTextCapacity]) {
  bool bigEndian = false;
  if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    bigEndian = true;
    bytes += 2;
    count -= 2;
  } else if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    bytes += 2;
    count -= 2;
  }
  FromUtf16(bytes, count, bigEndian, text);
}

// UTF-8 or the device's code page, through the platform's conversion. A text too long to
// keep is converted only as far as it is kept, cut before a UTF-8 continuation byte so no
// character is split. False when the bytes do not decode.
bool FromMultibyte(UINT codePage, const uint8_t* bytes, int count, WCHAR (&text)[TagTextCapacity]) {
  text[0] = u'\0';
  count = TerminatedLength(bytes, count);
  if (count > LongestConvertedPrefix) {
    count = LongestConvertedPrefix;
    while (count > 0 && (bytes[count] & 0xC0) == 0x80) --count;
  }
  if (count == 0) return true;
  WCHAR wide[LongestConvertedPrefix];
  int units = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes), count, wide,
                                  LongestConvertedPrefix);
  if (units <= 0) return false;
  if (units > TagTextLength) units = TagTextLength;
  std::memcpy(text, wide, static_cast<size_t>(units) * sizeof(WCHAR));
  Terminate(text, units);
  return true;
}

// Latin-1 text seldom has more than two letters beyond ASCII in a row; text of another
// single- or double-byte code page (Chinese, or Russian in 1251) read as Latin-1 is nothing
// but such runs.
bool LooksLikeLatin1(const uint8_t* bytes, int count) {
  constexpr int LongestRun = 2;
  int run = 0;
  for (int at = 0; at < count && bytes[at] != 0; ++at) {
    run = bytes[at] >= 0x80 ? run + 1 : 0;
    if (run > LongestRun) return false;
  }
  return true;
}

// Single-byte tag text is in the device's code page (1251 on a Russian device). On a device
// whose code page is UTF-8, bytes that are not UTF-8 are what ID3 defines them to be,
// Latin-1, rather than a text that fails to convert; unless they plainly are some other
// code page, which would show as gibberish: then they give no text.
bool FromSingleByte(const uint8_t* bytes, int count, WCHAR (&text)[TagTextCapacity]) {
  if (FromMultibyte(CP_ACP, bytes, count, text)) return true;
  if (!LooksLikeLatin1(bytes, count)) return false;
  FromLatin1(bytes, count, text);
  return true;
}

// Control characters (line breaks, tabs, the C1 range) become spaces, and spaces at either
// end go, so that a text shows on its one line; a text of blanks alone becomes empty.
void Tidy(WCHAR (&text)[TagTextCapacity]) {
  int length = 0;
  while (text[length] != u'\0') {
    WCHAR& unit = text[length++];
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) unit = u' ';
  }
  while (length > 0 && text[length - 1] == u' ') text[--length] = u'\0';
  int start = 0;
  while (start < length && text[start] == u' ') ++start;
  if (start > 0)
    std::memmove(text, text + start, static_cast<size_t>(length - start + 1) * sizeof(WCHAR));
}

bool NameIs(const char* name, const char* wanted) {
  for (; *name != '\0' && *wanted != '\0'; ++name, ++wanted) {
    char letter = *name >= 'a' && *name <= 'z' ? static_cast<char>(*name - 'a' + 'A') : *name;
    if (letter != *wanted) return false;
  }
  return *name == *wanted;
}

bool KindOf(const char* name, TrackKind* kind) {
  if (name == nullptr) return false;
  for (const KindName& candidate : KindNames) {
    if (NameIs(name, candidate.name)) {
      *kind = candidate.kind;
      return true;
    }
  }
  return false;
}

void Store(TrackKind kind, const WCHAR* text) {
  switch (kind) {
    case KindTitle:
      lstrcpynW(TrackTitle, text, TrackTitleCapacity);
      break;
    case KindArtist:
      lstrcpynW(TrackArtist, text, TrackArtistCapacity);
      break;
    case KindAlbum:
      lstrcpynW(TrackAlbum, text, TrackAlbumCapacity);
      break;
    case KindCount:
      break;
  }
}

// The title of a track without one: its file name without the extension; the whole name
// when nothing would be left of it.
void FileTitle(LPCWSTR widePath) {
  PathFileName(widePath, TrackTitle, TrackTitleCapacity);
  int dot = -1;
  for (int at = 0; TrackTitle[at] != u'\0'; ++at) {
    if (TrackTitle[at] == u'.') dot = at;
  }
  if (dot > 0) TrackTitle[dot] = u'\0';
}

}  // namespace

bool TagText(int type, const void* value, int length, WCHAR (&text)[TagTextCapacity]) {
  text[0] = u'\0';
  if (value == nullptr || length <= 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(value);
  bool decoded = true;
  if (type == FSOUND_TAGFIELD_ID3V2) {
    const uint8_t* body = bytes + 1;
    int count = length - 1;
    switch (bytes[0]) {
      case Id3Latin1:
        decoded = FromSingleByte(body, count, text);
        break;
      case Id3Utf16:
        FromUtf16WithMark(body, count, text);
        break;
      default:
        // UTF-16 without a mark (big-endian) and UTF-8 frames are not used.
        decoded = false;
        break;
    }
  } else if (type == FSOUND_TAGFIELD_ID3V1) {
    decoded = FromSingleByte(bytes, length, text);
  } else if (type == FSOUND_TAGFIELD_VORBISCOMMENT) {
    decoded = FromMultibyte(CP_UTF8, bytes, length, text);
  } else {
    decoded = FromMultibyte(CP_ACP, bytes, length, text);
  }
  if (!decoded) text[0] = u'\0';
  Tidy(text);
  return text[0] != u'\0';
}

void ReadTrackInfo(FSOUND_STREAM* stream, LPCWSTR widePath) {
  // 1.
  int count = 0;
  if (!FSOUND_Stream_GetNumTagFields(stream, &count)) count = 0;

  // 2. A later field of a kind found already replaces its text, with two exceptions: a
  // field that gives no text never clears one, and an ID3v1 field (30 Latin-1 bytes, an
  // older copy of the same tag) never replaces the text of an ID3v2 frame.
  bool found[KindCount] = {false, false, false};
  int foundType[KindCount] = {-1, -1, -1};
  for (int index = 0; index < count; ++index) {
    if (found[KindTitle] && found[KindArtist] && found[KindAlbum]) break;
    int type = -1;
    char* name = nullptr;
    void* value = nullptr;
    int length = 0;
    if (!FSOUND_Stream_GetTagField(stream, index, &type, &name, &value, &length)) continue;
    TrackKind kind = KindTitle;
    if (!KindOf(name, &kind)) continue;
    if (type == FSOUND_TAGFIELD_ID3V1 && found[kind] && foundType[kind] != FSOUND_TAGFIELD_ID3V1) {
      continue;
    }
    WCHAR text[TagTextCapacity];
    if (!TagText(type, value, length, text)) continue;
    Store(kind, text);
    found[kind] = true;
    foundType[kind] = type;
  }

  // 3.
  if (!found[KindTitle]) FileTitle(widePath);
  if (!found[KindArtist]) lstrcpynW(TrackArtist, u"<Неизвестный>", TrackArtistCapacity);
  if (!found[KindAlbum]) TrackAlbum[0] = u'\0';
  TrackInfoChanged.store(1);
}
