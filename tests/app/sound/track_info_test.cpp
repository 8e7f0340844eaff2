// The sleep player's track texts: the tag text of each kind of field, and the title,
// artist and album of real files.
#include "app/sound/track_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/sound/sleep_state.h"
#include "app/sound/sound.h"
#include "app/sound/sound_layer_fixture.h"
#include "corv/fsound.h"

namespace corv::testing {
namespace {

using namespace std::string_literals;

using TrackInfoTest = SoundLayerTest;

struct TagCase {
  const char* name;
  const char* code_page;
  int type;
  std::string value;
  std::u16string expected;  // empty: the field gives no text
};

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST_F(TrackInfoTest, EachFieldTypeAndEncodingGivesItsText) {
  const std::u16string kLongest(254, u'a');
  const TagCase kCases[] = {
      // ID3v2 encoding 0 is in the device's code page; on a UTF-8 device, bytes that are not
      // UTF-8 are Latin-1.
      {"Latin-1 on a UTF-8 device", "65001", FSOUND_TAGFIELD_ID3V2, "\0Bj\xf6rk"s, u"Björk"},
      {"the code page on a 1251 device", "1251", FSOUND_TAGFIELD_ID3V2,
       "\0\xc1\xf3\xe4\xe8\xeb\xfc\xed\xe8\xea"s, u"Будильник"},
      // Encoding 1 in the order of its byte-order mark, the mark not part of the text.
      {"UTF-16 little-endian", "65001", FSOUND_TAGFIELD_ID3V2, "\x01\xff\xfeH\0i\0\0\0"s, u"Hi"},
      {"UTF-16 big-endian mark", "65001", FSOUND_TAGFIELD_ID3V2,
       "\x01\xfe\xff\0"
       "5\0"
       "2\0-\0g\0i\0r\0l\0s\0\0"s,
       u"52-girls"},
      {"UTF-16 without a mark", "65001", FSOUND_TAGFIELD_ID3V2, "\x01\x16\x04\0\0"s, u"Ж"},
      {"UTF-16 list: its first value", "65001", FSOUND_TAGFIELD_ID3V2,
       "\x01\xff\xfe"
       "a\0\0\0\xff\xfe"
       "b\0"s,
       u"a"},
      // Frames in UTF-16 big-endian (encoding 2) and UTF-8 (3) are not used.
      {"UTF-16 big-endian, encoding 2", "65001", FSOUND_TAGFIELD_ID3V2,
       "\x02\0n\0o\0 \0b\0o\0m\0 \0\xeb"s, u""},
      {"UTF-8, encoding 3", "1251", FSOUND_TAGFIELD_ID3V2,
       "\x03Gran d\xc3\xad"
       "a"s,
       u""},
      {"UTF-8 that does not decode", "65001", FSOUND_TAGFIELD_ID3V2,
       "\x03"
       "a\xff\xfe"s,
       u""},
      {"an unknown encoding", "65001", FSOUND_TAGFIELD_ID3V2, "\x04text"s, u""},
      {"an empty frame", "65001", FSOUND_TAGFIELD_ID3V2, ""s, u""},
      {"only the encoding byte", "65001", FSOUND_TAGFIELD_ID3V2, "\x01"s, u""},
      {"ID3v1 is Latin-1", "65001", FSOUND_TAGFIELD_ID3V1, "Bj\xf6rk"s, u"Björk"},
      // Bytes of another code page would read as gibberish in Latin-1: Chinese in GBK, and
      // Russian in 1251 ("Будильник") on a UTF-8 device.
      {"GBK marked Latin-1", "65001", FSOUND_TAGFIELD_ID3V2, "\0\xbd\xc7\xc2\xe4\xd6\xae\xb8\xe8"s,
       u""},
      {"1251 in ID3v1 on a UTF-8 device", "65001", FSOUND_TAGFIELD_ID3V1,
       "\xc1\xf3\xe4\xe8\xeb\xfc\xed\xe8\xea"s, u""},
      {"two accented letters together", "65001", FSOUND_TAGFIELD_ID3V1, "M\xfc\xdfiggang"s,
       u"Müßiggang"},
      // Control characters become spaces; blanks at either end go.
      {"line breaks and a tab", "65001", FSOUND_TAGFIELD_VORBISCOMMENT, " Night\r\nSong\t"s,
       u"Night  Song"},
      {"a C1 control", "65001", FSOUND_TAGFIELD_ID3V2,
       "\x01\xff\xfe"
       "a\0\x85\0"
       "b\0"s,
       u"a b"},
      {"blanks alone", "65001", FSOUND_TAGFIELD_ID3V2, "\0 \t  "s, u""},
      {"Vorbis comments are UTF-8", "1251", FSOUND_TAGFIELD_VORBISCOMMENT,
       "\xc3\xb6\xc3\xa4\xc3\xbc"
       "o\xce\xa3"s,
       u"öäüoΣ"},
      {"another type: the code page", "1251", 7, "\xc1\xf3\xe4\xe8\xeb\xfc\xed\xe8\xea"s,
       u"Будильник"},
      // At most 254 characters, in every encoding.
      {"long Latin-1", "65001", FSOUND_TAGFIELD_ID3V2, "\0"s + std::string(300, 'a'), kLongest},
      {"long UTF-16", "65001", FSOUND_TAGFIELD_ID3V2,
       "\x01\xff\xfe"s + Utf16Le(std::u16string(300, u'a')), kLongest},
      {"long UTF-8", "65001", FSOUND_TAGFIELD_VORBISCOMMENT, std::string(300, 'a'), kLongest},
      // Cut far beyond what is kept, inside a two-byte character.
      {"long two-byte UTF-8", "65001", FSOUND_TAGFIELD_VORBISCOMMENT, "a" + Repeat("\xd0\x91", 600),
       u"a" + std::u16string(253, u'Б')},
      // A surrogate pair across the last place is dropped whole.
      {"a pair at the end", "65001", FSOUND_TAGFIELD_ID3V2,
       "\x01\xff\xfe"s + Utf16Le(std::u16string(253, u'a') + u"\U0001F514"),
       std::u16string(253, u'a')},
  };
  for (const TagCase& row : kCases) {
    SCOPED_TRACE(row.name);
    device_.set_property("code_page", row.code_page);
    // As the engine hands a value out: its bytes, then four zero bytes.
    std::string value = row.value + std::string(4, '\0');
    WCHAR text[TagTextCapacity];
    EXPECT_EQ(TagText(row.type, value.data(), static_cast<int>(row.value.size()), text),
              !row.expected.empty());
    EXPECT_EQ(std::u16string(text), row.expected);
  }
}

struct TrackCase {
  const char* file;  // below the test data folder
  std::u16string title;
  std::u16string artist;
  std::u16string album;
  bool silent_audio;  // played with its tags around real audio, see WithAudibleAudio
};

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A test file's own ID3v2 and ID3v1 tags around real audio (that of mutagen-no-tags.mp3),
// written to My Documents under the same name: the engine refuses to play a file whose
// audio is silent, as these files' audio is. Returns the copy's device path.
std::u16string WithAudibleAudio(const std::filesystem::path& root, const char* file) {
  std::string bytes = ReadFile(testdata_folder() / file);
  std::string front;
  if (bytes.starts_with("ID3") && bytes.size() >= 10) {
    size_t size = 10;
    for (int i = 6; i < 10; ++i) size += static_cast<size_t>(bytes[i] & 0x7F) << (7 * (9 - i));
    if ((bytes[5] & 0x10) != 0) size += 10;  // a footer
    front = bytes.substr(0, size);
  }
  std::string back;
  if (bytes.size() >= 128 && bytes.compare(bytes.size() - 128, 3, "TAG") == 0) {
    back = bytes.substr(bytes.size() - 128);
  }
  std::string name = std::filesystem::path(file).filename().string();
  std::filesystem::create_directories(root / "My Documents");
  std::ofstream(root / "My Documents" / name, std::ios::binary)
      << front << ReadFile(testdata_folder() / "mp3" / "mutagen-no-tags.mp3") << back;
  return u"\\My Documents\\" + std::u16string(name.begin(), name.end());
}

TEST_F(TrackInfoTest, RealFilesGiveTitleArtistAndAlbum) {
  CORV_REQUIRE_TESTDATA();
  device_.set_property("card.Testdata", testdata_folder().string());
  const TrackCase kCases[] = {
      // ID3v2.3, UTF-16 with a little-endian mark; an ID3v1 tag follows.
      {"mp3/taglibsharp-sample.mp3", u"Title", u"Artist", u"Album", true},
      // Latin-1 frames; the ID3v1 tag's "Title v1" does not replace them.
      {"mp3/taglibsharp-sample_v2_3_ext_header.mp3", u"Title v2", u"Interpret v2", u"Album v2",
       false},
      // ID3v2.4 with UTF-8 title and artist, which are not used, and a UTF-16 album.
      {"mp3/taglibsharp-sample_v2_4_unsynch.mp3", u"taglibsharp-sample_v2_4_unsynch",
       u"<Неизвестный>", u"MP3 album", false},
      // ID3v2.2's three-letter frames, Latin-1.
      {"mp3/mutagen-id3v22-test.mp3", u"cosmic american", u"Anais Mitchell",
       u"Hymns for the Exiled", true},
      // ID3v2 without an album: the album comes from the ID3v1 tag.
      {"mp3/mutagen-id3v1v2-combined.mp3", u"cosmic american", u"Anais Mitchell",
       u"Hymns for the Exiled", true},
      // Only ID3v1.
      {"mp3/taglibsharp-sample_v1_only.mp3", u"MP3 title", u"MP3 artist", u"MP3 album", false},
      // No tags at all: the file's name without its extension, the unknown artist, no album.
      {"mp3/mutagen-no-tags.mp3", u"mutagen-no-tags", u"<Неизвестный>", u"", false},
      // GBK marked Latin-1: no gibberish, the file's name and the unknown artist instead.
      {"mp3/tinytag-chinese_id3.mp3", u"tinytag-chinese_id3", u"<Неизвестный>", u"", true},
      // An empty title frame before the artist and album.
      {"mp3/tinytag-empty_frame.mp3", u"tinytag-empty_frame", u"some artist", u"some album", true},
      // Vorbis comments.
      {"ogg/tinytag-test.ogg", u"the boss", u"james brown", u"the boss", false},
  };
  ASSERT_TRUE(SoundSystemOpen());
  for (const TrackCase& row : kCases) {
    SCOPED_TRACE(row.file);
    std::u16string path = u"\\Testdata\\" + std::u16string(row.file, row.file + strlen(row.file));
    std::replace(path.begin(), path.end(), u'/', u'\\');
    if (row.silent_audio) path = WithAudibleAudio(device_.root(), row.file);
    char bytes[SoundPathBytes];
    ASSERT_TRUE(SoundPathToMultibyte(path.c_str(), bytes));
    TrackInfoChanged = 0;
    ASSERT_TRUE(SleepStreamOpen(bytes, path.c_str(), false));
    EXPECT_EQ(std::u16string(TrackTitle), row.title);
    EXPECT_EQ(std::u16string(TrackArtist), row.artist);
    EXPECT_EQ(std::u16string(TrackAlbum), row.album);
    EXPECT_EQ(TrackInfoChanged.load(), 1);
    SleepStreamClose();
    EXPECT_EQ(SleepStream.load(), nullptr);
  }
  SoundSystemClose();
}

// An ID3v2.3 frame: id, size, no flags, body.
std::string Frame(const std::string& id, const std::string& body) {
  std::string frame = id;
  for (int shift : {24, 16, 8, 0}) frame += static_cast<char>((body.size() >> shift) & 0xFF);
  return frame + "\0\0"s + body;
}

// An ID3v1 field of 30 bytes.
std::string Field(const std::string& text) { return text + std::string(30 - text.size(), '\0'); }

TEST_F(TrackInfoTest, LaterFieldsReplaceATextOnlyWithABetterOne) {
  CORV_REQUIRE_TESTDATA();
  // Real audio between a tag of our own making in front and an ID3v1 tag behind.
  std::string frames =
      Frame("TIT2", "\x01\xfe\xff\x04\x1f\x04\x3e\x04\x3b\x04\x3d\x04\x3e\x04\x47\x04\x4c"s) +
      Frame("TPE1", "\0Artist"s) +
      // A second title that gives no text.
      Frame("TIT2", "\x03\xff"s);
  std::string tag = "ID3\x03\0\0"s;
  for (int shift : {21, 14, 7, 0}) tag += static_cast<char>((frames.size() >> shift) & 0x7F);
  std::string v1 = "TAG" + Field("Polnoch") + Field("v1 artist") + Field("v1 album") +
                   std::string(4 + 30, '\0') + "\xff";
  std::ifstream audio(testdata_folder() / "mp3" / "mutagen-no-tags.mp3", std::ios::binary);
  std::string body((std::istreambuf_iterator<char>(audio)), std::istreambuf_iterator<char>());
  std::filesystem::create_directories(device_.root() / "My Documents");
  std::ofstream(device_.root() / "My Documents" / "made.mp3", std::ios::binary)
      << tag << frames << body << v1;

  ASSERT_TRUE(SoundSystemOpen());
  const std::u16string path = u"\\My Documents\\made.mp3";
  char bytes[SoundPathBytes];
  ASSERT_TRUE(SoundPathToMultibyte(path.c_str(), bytes));
  ASSERT_TRUE(SleepStreamOpen(bytes, path.c_str(), false));
  // The big-endian title reads as text; neither the empty second title nor the ID3v1
  // copy replaces it; the album the ID3v2 tag lacks comes from ID3v1.
  EXPECT_EQ(std::u16string(TrackTitle), u"Полночь");
  EXPECT_EQ(std::u16string(TrackArtist), u"Artist");
  EXPECT_EQ(std::u16string(TrackAlbum), u"v1 album");
  SleepStreamClose();
  SoundSystemClose();
}

}  // namespace
}  // namespace corv::testing
