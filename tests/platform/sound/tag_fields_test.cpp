// Tag fields of real MP3 and Ogg files: ID3v2 text frames with their raw bytes (encoding
// byte and text as in the file), ID3v1 fields and Vorbis comments.
#include "sound/tag_fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/sound/sound_fixture.h"

namespace corv::testing {
namespace {

using namespace std::string_literals;

std::string read_testdata(const std::string& relative) {
  std::ifstream in(testdata_folder() / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The body of the first frame with this id, found by searching the file's bytes, for a tag
// without unsynchronisation whose frame sizes are plain (ID3v2.3) or small (ID3v2.4).
std::string frame_in_file(const std::string& file, const std::string& id) {
  size_t at = file.find(id);
  if (at == std::string::npos || at + 10 > file.size()) return "(frame not in the file)";
  uint32_t size = 0;
  for (int i = 4; i < 8; ++i) size = (size << 8) | static_cast<uint8_t>(file[at + i]);
  return file.substr(at + 10, size);
}

// One tag field: type, name and value bytes.
struct Field {
  int type;
  std::string name;
  std::string value;
};

class TagTest : public SoundTest {
 protected:
  void SetUp() override {
    if (testdata_folder().empty()) return;
    // The test data is shown on the device as a storage card.
    device_.set_property("card.Testdata", testdata_folder().string());
    SoundTest::SetUp();
  }

  // The fields the stream hands out, in order.
  static std::vector<Field> stream_fields(FSOUND_STREAM* stream) {
    std::vector<Field> found;
    int count = 0;
    EXPECT_TRUE(FSOUND_Stream_GetNumTagFields(stream, &count));
    for (int index = 0; index < count; ++index) {
      int type = -1;
      char* name = nullptr;
      void* value = nullptr;
      int length = -1;
      if (!FSOUND_Stream_GetTagField(stream, index, &type, &name, &value, &length)) continue;
      // Every value is followed by zero bytes, for callers that read it as terminated text.
      EXPECT_EQ(std::string(static_cast<char*>(value) + length, 4), std::string(4, '\0'));
      found.push_back(Field{type, name, std::string(static_cast<char*>(value), length)});
    }
    return found;
  }

  // The fields the engine makes for a file, read without a stream: for test files whose
  // audio is silent, which the engine refuses to play.
  static std::vector<Field> file_fields(const std::string& relative, sound::FileKind kind) {
    std::vector<Field> found;
    for (const sound::TagField& field :
         sound::read_tag_fields(testdata_folder() / relative, kind)) {
      found.push_back(
          Field{field.type, field.name,
                std::string(field.bytes.begin(), field.bytes.begin() + field.length())});
    }
    return found;
  }

  // The values of the fields of one type and name, in order.
  static std::vector<std::string> values(const std::vector<Field>& fields, int wanted_type,
                                         const std::string& wanted) {
    std::vector<std::string> found;
    for (const Field& field : fields) {
      if (field.type == wanted_type && field.name == wanted) found.push_back(field.value);
    }
    return found;
  }

  std::vector<std::string> fields(FSOUND_STREAM* stream, int wanted_type,
                                  const std::string& wanted) {
    return values(stream_fields(stream), wanted_type, wanted);
  }
};

struct FrameCase {
  const char* file;  // below testdata/mp3
  const char* id;
  // The frame's value; empty: the bytes the file holds for the frame, found by searching.
  std::string expected;
  int encoding;
  // The file's audio is heard, so its fields are read through a stream; the others are
  // silent, refused by the engine, and read as the engine would read them.
  bool plays;
};

TEST_F(TagTest, Id3v2TextFramesKeepTheirEncodingByteAndRawText) {
  CORV_REQUIRE_TESTDATA();
  const FrameCase kCases[] = {
      // UTF-16 with a little-endian byte-order mark.
      {"taglibsharp-sample.mp3", "TIT2", "", 1, false},
      {"taglibsharp-sample.mp3", "TPE1", "", 1, false},
      {"taglibsharp-sample.mp3", "TALB", "", 1, false},
      // Latin-1.
      {"taglibsharp-sample.mp3", "TYER", "", 0, false},
      {"taglibsharp-sample_v2_3_ext_header.mp3", "TIT2", "", 0, true},
      // UTF-8, in a tag whose unsynchronisation is undone.
      {"taglibsharp-sample_v2_4_unsynch.mp3", "TIT2",
       "\x03MP3 title unicode (\xe1\x8a\xa2\xe1\x89\xb5\xe1\x8b\xae\xe1\x8c\xb5\xe1\x8b\xab)\0"s, 3,
       true},
      // UTF-16 behind a data-length indicator, its byte-order mark unsynchronised.
      {"taglibsharp-sample_v2_4_unsynch.mp3", "TALB",
       "\x01\xff\xfeM\0P\0"
       "3\0 \0a\0l\0b\0u\0m\0\0\0"s,
       1, true},
      {"mutagen-id3v1v2-combined.mp3", "TYER", "", 3, false},
      // ID3v2.2's three-letter ids take their later names.
      {"mutagen-id3v22-test.mp3", "TIT2", "\0cosmic american\0"s, 0, false},
      {"mutagen-id3v22-test.mp3", "TALB", "\0Hymns for the Exiled\0"s, 0, false},
  };
  for (const FrameCase& row : kCases) {
    SCOPED_TRACE(std::string(row.file) + " " + row.id);
    std::string path = "\\Testdata\\mp3\\"s + row.file;
    FSOUND_STREAM* stream = open(path);
    std::vector<Field> tags;
    if (row.plays) {
      ASSERT_NE(stream, nullptr);
      tags = stream_fields(stream);
      EXPECT_TRUE(FSOUND_Stream_Close(stream));
    } else {
      ASSERT_EQ(stream, nullptr) << "a silent file plays";
      tags = file_fields("mp3/"s + row.file, sound::FileKind::mp3);
    }
    std::string expected = row.expected.empty()
                               ? frame_in_file(read_testdata("mp3/"s + row.file), row.id)
                               : row.expected;
    std::vector<std::string> found = values(tags, FSOUND_TAGFIELD_ID3V2, row.id);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], expected);
    EXPECT_EQ(static_cast<uint8_t>(found[0][0]), row.encoding);
  }
}

TEST_F(TagTest, Id3v1FieldsFollowTheId3v2FramesAsLatin1) {
  CORV_REQUIRE_TESTDATA();
  FSOUND_STREAM* only_v1 = open("\\Testdata\\mp3\\taglibsharp-sample_v1_only.mp3");
  ASSERT_NE(only_v1, nullptr);
  EXPECT_EQ(fields(only_v1, FSOUND_TAGFIELD_ID3V1, "TITLE"), std::vector<std::string>{"MP3 title"});
  EXPECT_EQ(fields(only_v1, FSOUND_TAGFIELD_ID3V1, "ARTIST"),
            std::vector<std::string>{"MP3 artist"});
  EXPECT_EQ(fields(only_v1, FSOUND_TAGFIELD_ID3V1, "ALBUM"), std::vector<std::string>{"MP3 album"});

  // Both tags: the ID3v2 frames come first, so a caller that takes the last value of each
  // kind only until it has all three keeps the fuller ID3v2 text.
  FSOUND_STREAM* both = open("\\Testdata\\mp3\\taglibsharp-sample_v2_3_ext_header.mp3");
  ASSERT_NE(both, nullptr);
  int count = 0;
  ASSERT_TRUE(FSOUND_Stream_GetNumTagFields(both, &count));
  int type = -1;
  char* name = nullptr;
  void* value = nullptr;
  int length = 0;
  ASSERT_TRUE(FSOUND_Stream_GetTagField(both, 0, &type, &name, &value, &length));
  EXPECT_EQ(type, FSOUND_TAGFIELD_ID3V2);
  ASSERT_TRUE(FSOUND_Stream_GetTagField(both, count - 1, &type, &name, &value, &length));
  EXPECT_EQ(type, FSOUND_TAGFIELD_ID3V1);
  EXPECT_FALSE(FSOUND_Stream_GetTagField(both, count, &type, &name, &value, &length));
  EXPECT_FALSE(FSOUND_Stream_GetTagField(both, -1, &type, &name, &value, &length));
  EXPECT_EQ(fields(both, FSOUND_TAGFIELD_ID3V1, "TITLE"), std::vector<std::string>{"Title v1"});
}

TEST_F(TagTest, VorbisCommentsAreUtf8Fields) {
  CORV_REQUIRE_TESTDATA();
  FSOUND_STREAM* stream = open("\\Testdata\\ogg\\tinytag-test.ogg");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(fields(stream, FSOUND_TAGFIELD_VORBISCOMMENT, "TITLE").size(), 1u);
  EXPECT_EQ(fields(stream, FSOUND_TAGFIELD_VORBISCOMMENT, "ARTIST").size(), 1u);
  EXPECT_EQ(fields(stream, FSOUND_TAGFIELD_VORBISCOMMENT, "ALBUM").size(), 1u);

  // Lower-case keys, a key given twice, and non-ASCII text; the file's audio is silent, so
  // its fields are read as the engine would read them.
  EXPECT_EQ(open("\\Testdata\\ogg\\taglib-test.ogg"), nullptr) << "a silent file plays";
  bool found_non_ascii = false;
  for (const Field& field : file_fields("ogg/taglib-test.ogg", sound::FileKind::ogg)) {
    EXPECT_EQ(field.type, FSOUND_TAGFIELD_VORBISCOMMENT);
    if (field.value.find("\xc3\xb6\xc3\xa4\xc3\xbco\xce\xa3\xc3\xb8") != std::string::npos)
      found_non_ascii = true;
  }
  EXPECT_TRUE(found_non_ascii) << "the UTF-8 value \"öäüoΣø\"";

  EXPECT_TRUE(file_fields("ogg/mutagen-empty.ogg", sound::FileKind::ogg).empty());
}

// Tags whose files hold no playable audio (the engine refuses those streams) and damaged
// tags, through the parser itself.
struct ParserCase {
  const char* file;  // below testdata/mp3
  const char* id;
  std::optional<std::string> expected;  // none: the frame is not handed out
};

TEST(Id3v2Parser, ReadsRealTagsAndSurvivesDamagedOnes) {
  CORV_REQUIRE_TESTDATA();
  const ParserCase kCases[] = {
      {"tinytag-utf-8-id3v2.mp3", "TIT2",
       "\x03Gran d\xc3\xad"
       "a"s},
      {"tinytag-utf16be.mp3", "TIT2",
       "\x01\xfe\xff\0"
       "5\0"
       "2\0-\0g\0i\0r\0l\0s\0\0"s},
      {"tinytag-utf16_no_bom.mp3", "TIT2", "\x02\0n\0o\0 \0b\0o\0m\0 \0t\0e\0s\0t\0 \0\xeb"s},
      // Whole-tag unsynchronisation (ID3v2.3).
      {"mutagen-id3v23_unsynch.id3", "TIT2",
       "\x01\xfe\xff\0M\0y\0 \0b\0a\0b\0e\0 \0j\0u\0s\0t\0 \0c\0a\0r\0e\0s\0 \0f\0o\0r\0 \0m\0e"s},
      // Frame unsynchronisation (ID3v2.4): the byte-order mark is split as FF 00 FE.
      {"taglib-unsynch24.id3", "TIT2", "\x01\xff\xfeH\0i\0"s},
      {"taglib-extended-header.mp3", "TIT2", "\0Druids"s},
      {"tinytag-empty_frame.mp3", "TIT2", ""s},
      {"tinytag-empty_frame.mp3", "TPE1", "\0some artist"s},
      {"tinytag-chinese_id3.mp3", "TIT2", "\0\xbd\xc7\xc2\xe4\xd6\xae\xb8\xe8"s},
      // A frame larger than its tag ends the tag.
      {"tinytag-id3_broken_frame_size.mp3", "TIT2", std::nullopt},
      // A tag cut short by the end of the file keeps the frames that are whole.
      {"taglib-w000.mp3", "TIT2", "\0Knowing You"s},
      {"taglib-w000.mp3", "TALB", "\0Knowing You"s},
  };
  for (const ParserCase& row : kCases) {
    SCOPED_TRACE(std::string(row.file) + " " + row.id);
    std::string bytes = read_testdata("mp3/"s + row.file);
    std::vector<sound::TagField> frames = sound::read_id3v2_text_frames(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    std::optional<std::string> found;
    for (const sound::TagField& frame : frames) {
      if (frame.name == row.id && !found) {
        found = std::string(frame.bytes.begin(), frame.bytes.begin() + frame.length());
      }
    }
    EXPECT_EQ(found, row.expected);
  }
}

TEST(Id3v2Parser, CutTagsNeverReadPastTheirBytes) {
  CORV_REQUIRE_TESTDATA();
  std::string bytes = read_testdata("mp3/taglibsharp-sample_v2_4_unsynch.mp3");
  // Every prefix of a real tag parses without reading beyond it (ASan watches).
  for (size_t length = 0; length < 1700 && length <= bytes.size(); length += 7) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    sound::read_id3v2_text_frames(prefix);
  }
}

}  // namespace
}  // namespace corv::testing
