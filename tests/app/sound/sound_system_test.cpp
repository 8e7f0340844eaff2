// The counted opening of the stream engine and the conversion of paths for it.
#include <gtest/gtest.h>

#include <string>

#include "app/sound/sound.h"
#include "app/sound/sound_layer_fixture.h"
#include "corv/fsound.h"

namespace corv::testing {
namespace {

using SoundSystemTest = SoundLayerTest;

// Probes whether the engine is open by opening a stream and closing it again, without touching the
// user count. A path that does not convert or a missing file also gives false, so a false result
// tells about the engine only for a tone known to open.
bool EngineOpen(const std::u16string& tone) {
  char bytes[SoundPathBytes];
  if (!SoundPathToMultibyte(tone.c_str(), bytes)) return false;
  FSOUND_STREAM* stream = FSOUND_Stream_Open(bytes, FSOUND_NORMAL, 0, 0);
  if (stream == nullptr) return false;
  FSOUND_Stream_Close(stream);
  return true;
}

// Counts starts since the test's device was made, not the users: two opens in a row still give 1.
size_t EngineStarts() { return log_lines("sound.init").size(); }

TEST_F(SoundSystemTest, EngineClosesOnceWhenItsLastUserLeaves) {
  std::u16string tone = make_tone("tone.wav", 0.1);
  ASSERT_TRUE(SoundSystemOpen());
  ASSERT_TRUE(SoundSystemOpen());
  EXPECT_EQ(SoundOpenCount, 2);
  EXPECT_EQ(EngineStarts(), 1u);

  SoundSystemClose();
  EXPECT_EQ(SoundOpenCount, 1);
  EXPECT_TRUE(EngineOpen(tone)) << "closed while a user remained";
  SoundSystemClose();
  EXPECT_EQ(SoundOpenCount, 0);
  // The same tone opened a moment ago, so the failure comes from the engine being closed.
  EXPECT_FALSE(EngineOpen(tone)) << "still open with no user";

  // An extra close at zero does nothing: the next user starts the engine again, and its
  // single close ends it.
  SoundSystemClose();
  EXPECT_EQ(SoundOpenCount, 0);
  ASSERT_TRUE(SoundSystemOpen());
  EXPECT_EQ(EngineStarts(), 2u);
  EXPECT_TRUE(EngineOpen(tone));
  SoundSystemClose();
  EXPECT_FALSE(EngineOpen(tone));
}

// Ring and chime each count as a user of one engine. Closing the ring takes the count from 2 to 1,
// and the chime must still reach its end.
TEST_F(SoundSystemTest, ARingEndingWhileAChimeHoldsTheEngineLeavesItOpen) {
  std::u16string ring = make_tone("ring.wav", 0.1);
  std::u16string chime = make_tone("chime.wav", 0.1);
  ASSERT_TRUE(RingPlay(ring.c_str(), false));
  ASSERT_TRUE(ChimePlay(chime.c_str()));
  EXPECT_EQ(SoundOpenCount, 2);
  RingStop();
  RingClose(false);
  EXPECT_EQ(SoundOpenCount, 1);
  EXPECT_TRUE(EngineOpen(chime));
  ASSERT_TRUE(wait_until([] { return ChimeEnded.load() != 0; }));
  ChimeClose();
  // ChimeClose closes the stream but keeps its user, so the last one is given back here.
  SoundSystemClose();
  EXPECT_FALSE(EngineOpen(chime));
  // Still a single start: the engine ran through the whole overlap.
  EXPECT_EQ(EngineStarts(), 1u);
}

struct PathCase {
  const char* name;
  const char* code_page;
  std::u16string path;
  bool converts;
  std::string bytes;  // when it converts
};

// The limit applies to bytes after conversion, so the same path may fit in one code page and not
// in another: a Cyrillic letter takes two bytes in UTF-8 and one in 1251.
TEST_F(SoundSystemTest, PathsConvertIntoTheirBufferOrNotAtAll) {
  const PathCase kCases[] = {
      {"ASCII", "65001", u"\\My Documents\\a.wav", true, "\\My Documents\\a.wav"},
      {"Cyrillic in UTF-8", "65001", u"\\Мои\\б.wav", true,
       "\\\xd0\x9c\xd0\xbe\xd0\xb8\\\xd0\xb1.wav"},
      {"Cyrillic in 1251", "1251", u"\\Мои\\б.wav", true, "\\\xcc\xee\xe8\\\xe1.wav"},
      {"a character 1251 lacks", "1251", u"\\My Documents\\\u266b.wav", false, ""},
      {"259 bytes fit", "65001", u"\\" + std::u16string(258, u'a'), true,
       "\\" + std::string(258, 'a')},
      {"260 bytes do not", "65001", u"\\" + std::u16string(259, u'a'), false, ""},
      // 130 wide characters, 261 bytes in UTF-8.
      {"short in characters, long in bytes", "65001", u"\\" + std::u16string(130, u'Б'), false, ""},
  };
  for (const PathCase& row : kCases) {
    SCOPED_TRACE(row.name);
    device_.set_property("code_page", row.code_page);
    char bytes[SoundPathBytes];
    // Filled with no terminator anywhere, so the string comparison below holds only if the
    // conversion writes its own, and a refused path must leave an empty string instead of a
    // partial one.
    std::fill(std::begin(bytes), std::end(bytes), 'x');
    EXPECT_EQ(SoundPathToMultibyte(row.path.c_str(), bytes), row.converts);
    EXPECT_EQ(std::string(bytes), row.bytes);
  }
}

TEST_F(SoundSystemTest, APathThatDoesNotConvertDoesNotPlay) {
  device_.set_property("code_page", "1251");
  // The file is there, but its name cannot be given to the engine in this code page.
  std::u16string tone = make_tone("\xe2\x99\xab.wav", 0.1);
  EXPECT_FALSE(RingPlay(tone.c_str(), false));
  EXPECT_EQ(RingStream.load(), nullptr);
  EXPECT_TRUE(lines_for("sound.play", tone).empty());
  // The caller closes the ring after a failed start too, with the flag it gave RingPlay.
  RingClose(false);
}

}  // namespace
}  // namespace corv::testing
