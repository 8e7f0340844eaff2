// The ASX reader: the references it takes from every playlist of shared/testdata, and the
// lists and messages it gives for generated ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/sound/asx_scanner.h"
#include "app/sound/play_list.h"
#include "app/sound/play_list_fixture.h"
#include "base/unicode.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {

using Paths = std::vector<std::u16string>;

// Whole strings as message_boxes gives them, including the "Corvane: " in front, because the tests
// compare them for equality.
constexpr const char* kNotFound = "Corvane: Не вся музыка из плейлиста найдена";
constexpr const char* kNotSupported = "Corvane: Не вся музыка из плейлиста поддерживается Corvane";
constexpr const char* kUnsupportedType = "Corvane: Неподдерживаемый тип плейлиста";
constexpr const char* kCannotOpen = "Corvane: Невозможно открыть";

std::string ReadAll(const std::filesystem::path& path) {
  // Binary mode keeps line breaks and zero bytes as they are in the file. A file that cannot be
  // opened gives an empty string, which the caller has to check for.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Scanned {
  bool asxSeen = false;
  std::vector<std::string> references;  // a cut reference ends in "..."
};

// The scanner calls this for each reference it takes. context is the Scanned given to
// AsxScannerStart, and the length, not a terminating zero, tells where the bytes end.
void Collect(const char* bytes, int length, bool complete, void* context) {
  static_cast<Scanned*>(context)->references.emplace_back(
      std::string(bytes, static_cast<size_t>(length)) + (complete ? "" : "..."));
}

// Feeds the text in pieces of chunk bytes, as the reader's reads may split it anywhere.
Scanned Scan(const std::string& text, size_t chunk) {
  Scanned scanned;
  AsxScanner scanner;
  AsxScannerStart(&scanner, Collect, &scanned);
  // chunk must not be 0, or the loop would never advance through a text that is not empty. The
  // last piece may be shorter, since substr stops at the end.
  for (size_t at = 0; at < text.size(); at += chunk) {
    std::string part = text.substr(at, chunk);
    AsxScannerFeed(&scanner, part.data(), static_cast<int>(part.size()));
  }
  scanned.asxSeen = scanner.AsxSeen;
  return scanned;
}

TEST(AsxScanner, EveryTestdataPlayListGivesTheReferencesOfItsUpperCaseEntries) {
  CORV_REQUIRE_TESTDATA();
  struct Case {
    const char* file;
    bool asxSeen;
    std::vector<std::string> references;
  };
  // Upper and lower case decide the outcome: without an upper-case <ASX the scanner reports no
  // playlist, and asxSeen with an empty list means that the root was recognised but no entry gave
  // a reference.
  const Case kCases[] = {
      // A lower-case root is no playlist at all.
      {"clementine-test.asx", false, {}},
      {"lizzy-test03.asx", false, {}},
      {"totem-pukas.wax", false, {}},
      // Mixed-case Entry is not an entry.
      {"lizzy-test01.asx", true, {}},
      {"lizzy-repeat.asx", true, {"Butterfly.wmv"}},
      {"lizzy-test02.asx", true, {"mms://windowsmediaserver/path/yourfile.asf"}},
      {"lizzy-test01.wax",
       true,
       {"mms://windowsmediaserver/path/yourfile.asf",
        "mms://windowsmediaserver/path/yourfile.wma"}},
      {"lizzy-test01.wvx",
       true,
       {"mms://windowsmediaserver/path/yourfile.asf", "mms://windowsmediaserver/path/yourfile.wma",
        "mms://windowsmediaserver/path/yourfile.wmv"}},
      // PARAM elements before the reference do not end the entry.
      {"lizzy-test04.asx", true, {"(The Artist)-YourSongTitle.wma"}},
      // An upper-case REF with a lower-case href; the LOGURL after it is no second one.
      {"lizzy-test06.asx", true, {"mms://ucast.proseware.com/Media1.asf"}},
      {"lizzy-test07.asx", true, {"mms://example.microsoft.com/media.asf"}},
  };
  // Only the number of files is compared with the number of rows. A renamed file shows up further
  // down instead, as a text that is empty.
  size_t listed = 0;
  for (const auto& item : std::filesystem::directory_iterator(testdata_folder() / "asx")) {
    (void)item;
    ++listed;
  }
  // A playlist added to testdata needs its row here.
  ASSERT_EQ(listed, std::size(kCases));
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.file);
    std::string text = ReadAll(testdata_folder() / "asx" / row.file);
    ASSERT_FALSE(text.empty());
    // The same text is fed whole, byte by byte and in sevens, so tags and references get split at
    // different places. The result must not depend on the split.
    for (size_t chunk : {text.size(), size_t{1}, size_t{7}}) {
      Scanned scanned = Scan(text, chunk);
      EXPECT_EQ(scanned.asxSeen, row.asxSeen);
      EXPECT_EQ(scanned.references, row.references);
    }
  }
}

TEST(AsxScanner, PiecesTagsAndAttributesAreTakenOnlyInTheirExactForms) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> references;
  };
  // As long as a whole piece, so it cannot fit together with its tag. The 11 bytes of <REF HREF="
  // count towards the piece, which leaves AsxPieceBytes - 11 letters for the reference.
  const std::string kLong(AsxPieceBytes, 'a');
  // The text with the zero byte gives its length, 43, because a string built from the literal
  // alone would end at that byte. The reference before <ASX and the one before <ENTRY> show that a
  // reference needs both of them in front of it, in that order.
  const Case kCases[] = {
      {"two references in one entry: the first",
       "<ASX><ENTRY><REF HREF=\"one\"/><REF HREF=\"two\"/></ENTRY><ENTRY><ref href=\"three\"/>"
       "</ENTRY></ASX>",
       {"one", "three"}},
      {"single quotes are no quotes", "<ASX><ENTRY><REF HREF='a.mp3'/></ENTRY></ASX>", {}},
      {"Href and Ref are not recognised",
       "<ASX><ENTRY><REF Href=\"a\"/></ENTRY><ENTRY><Ref HREF=\"b\"/></ENTRY></ASX>",
       {}},
      {"a reference outside an entry is not taken",
       "<ASX><REF HREF=\"out\"/><ENTRY></ENTRY><REF HREF=\"after\"/></ASX>",
       {}},
      {"nothing before <ASX counts",
       "<ENTRY><ASX><REF HREF=\"a\"/><ENTRY><REF HREF=\"b\"/></ASX>",
       {"b"}},
      {"line breaks inside a piece are dropped",
       "<ASX><ENTRY><REF HR\r\nEF=\"a\r\n.mp3\"/></ENTRY></ASX>",
       {"a.mp3"}},
      {"a reference without its closing quote runs to the piece's end",
       "<ASX><ENTRY><REF HREF=\"a.mp3></ENTRY></ASX>",
       {"a.mp3"}},
      {"no quote after href: nothing, and the entry is done",
       "<ASX><ENTRY><REF HREF=a.mp3/><REF HREF=\"b\"/></ENTRY></ASX>",
       {}},
      {"href searched before HREF",
       "<ASX><ENTRY><REF HREF=\"upper\" href=\"lower\"/></ENTRY></ASX>",
       {"lower"}},
      {"a zero byte ends what is searched",
       std::string("<ASX><ENTRY><REF HREF=\"a\0b\"/></ENTRY></ASX>", 43),
       {"a"}},
      {"a piece longer than kept: its reference is cut",
       "<ASX><ENTRY><REF HREF=\"" + kLong + "\"/></ENTRY></ASX>",
       {std::string(AsxPieceBytes - 11, 'a') + "..."}},
      {"text after the last '>' is never examined", "<ASX><ENTRY><REF HREF=\"a\"/", {}},
  };
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Scan(row.text, row.text.size()).references, row.references);
  }
}

// Reading real playlists from a device: each of shared/testdata, as a user would copy it
// to the device, beside files named as its relative references.
TEST_F(PlayListTest, TestdataPlayListsGiveNoListAndTellOnlyOfUnsupportedTypes) {
  CORV_REQUIRE_TESTDATA();
  make_file(u"\\Butterfly.wmv");
  make_file(u"\\(The Artist)-YourSongTitle.wma");
  // The three lists with a lower-case root are refused with a message. The others are recognised
  // as playlists but name nothing that can be played, and that case gives neither a list nor a
  // message.
  const std::vector<std::pair<std::string, std::vector<std::string>>> kCases = {
      {"clementine-test.asx", {kUnsupportedType}},
      {"lizzy-test03.asx", {kUnsupportedType}},
      {"totem-pukas.wax", {kUnsupportedType}},
      {"lizzy-test01.asx", {}},
      {"lizzy-repeat.asx", {}},
      {"lizzy-test01.wax", {}},
      {"lizzy-test01.wvx", {}},
      {"lizzy-test02.asx", {}},
      {"lizzy-test04.asx", {}},
      {"lizzy-test06.asx", {}},
      {"lizzy-test07.asx", {}},
  };
  // message_boxes returns every box since the test began, so this remembers how many belong to
  // earlier rows; only those after it are compared with the current row.
  size_t shown = 0;
  for (const auto& [file, messages] : kCases) {
    SCOPED_TRACE(file);
    make_folder(u"\\My Documents");
    std::filesystem::copy_file(testdata_folder() / "asx" / file,
                               host(u"\\My Documents\\" + to_utf16(file)));
    EXPECT_EQ(ReadAsxPlayList((u"\\My Documents\\" + to_utf16(file)).c_str()), nullptr);
    std::vector<std::string> boxes = message_boxes();
    EXPECT_EQ(std::vector<std::string>(boxes.begin() + static_cast<long>(shown), boxes.end()),
              messages);
    shown = boxes.size();
  }
}

// ASX text in the device's code page: a reference with "%s" for \P, where the files are.
struct GeneratedCase {
  const char* what;
  // The value of the device's code page property: 65001 is UTF-8 and 1251 is Windows Cyrillic. It
  // decides how the bytes of a reference become a path.
  const char* codePage;
  std::string asx;
  Paths files;  // made below \P
  Paths expected;
  std::vector<std::string> messages;
};

// Puts spaces around the equals sign and line breaks between the tags, so the reader has to accept
// both. The reference goes in unescaped, and a double quote inside it would end it early.
std::string Entry(const std::string& reference) {
  return "  <ENTRY>\r\n    <REF HREF = \"" + reference + "\" />\r\n  </ENTRY>\r\n";
}

std::string Asx(const std::vector<std::string>& references) {
  std::string text = "<ASX version = \"3.0\">\r\n  <TITLE>Test</TITLE>\r\n";
  for (const std::string& reference : references) text += Entry(reference);
  return text + "</ASX>\r\n";
}

TEST_F(PlayListTest, PlayListsGiveTheirPlayableFilesInOrderAndTellOfTheRest) {
  // These letters take two bytes each in UTF-8, so this is 100 characters but 200 bytes.
  const std::string kHundred = [] {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "д";
    return text;
  }();
  std::string longName;
  for (int i = 0; i < 50; ++i) longName += "ё";
  // Adds up to the longest path in characters: 3 + 100 + 1 + 100 + 1 + 50 + 4 = 259. In UTF-8 the
  // same path is 509 bytes, so a buffer sized by MAX_PATH bytes would not hold it.
  const std::string kLongest = "\\P\\" + kHundred + "\\" + kHundred + "\\" + longName + ".mp3";
  const std::u16string kLongestWide = to_utf16(kLongest);
  ASSERT_EQ(kLongestWide.size(), static_cast<size_t>(MAX_PATH - 1));
  // One byte per letter, as code page 1251 stores them. Read as UTF-8 the bytes are not valid
  // text, so the same reference finds its file on a 1251 device and is missing on a UTF-8 one.
  const std::string kCp1251Name = "\\P\\\xc1\xf3\xe4\xe8\xeb\xfc\xed\xe8\xea.mp3";  // Будильник

  // At most one message is expected for each playlist, and a missing file wins over an unsupported
  // one: a.wma, a.mp3 and an http reference give a.mp3 and only kNotFound. With nothing playable
  // even that message is left out. In the row with the cut reference, \P\a.mp3 does exist, so
  // taking the cut text without its trailing spaces would wrongly play it.
  const GeneratedCase kCases[] = {
      {"in the order of the file",
       "65001",
       Asx({"\\P\\c.mp3", "\\P\\a.ogg", "\\P\\b.wav"}),
       {u"\\P\\a.ogg", u"\\P\\b.wav", u"\\P\\c.mp3"},
       {u"\\P\\c.mp3", u"\\P\\a.ogg", u"\\P\\b.wav"},
       {}},
      {"a missing file is told",
       "65001",
       Asx({"\\P\\a.mp3", "\\P\\gone.mp3"}),
       {u"\\P\\a.mp3"},
       {u"\\P\\a.mp3"},
       {kNotFound}},
      {"a file that does not play is told",
       "65001",
       Asx({"\\P\\a.wma", "\\P\\a.mp3"}),
       {u"\\P\\a.mp3", u"\\P\\a.wma"},
       {u"\\P\\a.mp3"},
       {kNotSupported}},
      {"missing before unsupported",
       "65001",
       Asx({"\\P\\a.wma", "\\P\\a.mp3", "http://example.com/b.mp3"}),
       {u"\\P\\a.mp3", u"\\P\\a.wma"},
       {u"\\P\\a.mp3"},
       {kNotFound}},
      {"nothing playable: no list and no message",
       "65001",
       Asx({"\\P\\a.wma", "\\P\\gone.mp3", "mms://x/y.mp3"}),
       {u"\\P\\a.wma"},
       {},
       {}},
      {"a relative reference is not put below the playlist's folder",
       "65001",
       Asx({"a.mp3"}),
       {u"\\P\\a.mp3"},
       {},
       {}},
      {"an empty href is missing",
       "65001",
       Asx({"", "\\P\\a.mp3"}),
       {u"\\P\\a.mp3"},
       {u"\\P\\a.mp3"},
       {kNotFound}},
      {"a Cyrillic path as UTF-8",
       "65001",
       Asx({"\\P\\Будильник.mp3"}),
       {u"\\P\\Будильник.mp3"},
       {u"\\P\\Будильник.mp3"},
       {}},
      {"a Cyrillic path in code page 1251",
       "1251",
       Asx({kCp1251Name}),
       {u"\\P\\Будильник.mp3"},
       {u"\\P\\Будильник.mp3"},
       {}},
      {"1251 bytes on a UTF-8 device name no file",
       "65001",
       Asx({kCp1251Name, "\\P\\a.mp3"}),
       {u"\\P\\Будильник.mp3", u"\\P\\a.mp3"},
       {u"\\P\\a.mp3"},
       {kNotFound}},
      {"the longest path the device allows, in UTF-8",
       "65001",
       Asx({kLongest}),
       {kLongestWide},
       {kLongestWide},
       {}},
      {"a longer one names no file",
       "65001",
       Asx({kLongest.substr(0, kLongest.size() - 4) + "x.mp3", "\\P\\a.mp3"}),
       {u"\\P\\a.mp3"},
       {u"\\P\\a.mp3"},
       {kNotFound}},
      {"a reference cut with its piece is missing, not another file",
       "65001",
       "<ASX><ENTRY><REF HREF=\"\\P\\a.mp3" + std::string(AsxPieceBytes, ' ') +
           "\"/></ENTRY><ENTRY><REF HREF=\"\\P\\b.mp3\"/></ENTRY></ASX>",
       {u"\\P\\a.mp3", u"\\P\\b.mp3"},
       {u"\\P\\b.mp3"},
       {kNotFound}},
      {"a lower-case root",
       "65001",
       "<asx><entry><ref href=\"\\P\\a.mp3\"/></entry></asx>",
       {u"\\P\\a.mp3"},
       {},
       {kUnsupportedType}},
      {"an empty file", "65001", "", {}, {}, {kUnsupportedType}},
  };
  size_t shown = 0;
  for (const GeneratedCase& row : kCases) {
    SCOPED_TRACE(row.what);
    // Files of the row before must go, or a reference meant to be missing could still find one.
    // The playlist lies in \Lists, outside the removed folder, and is written anew for each row.
    std::filesystem::remove_all(host(u"\\P"));
    device_.set_property("code_page", row.codePage);
    for (const std::u16string& file : row.files) make_file(file);
    make_file(u"\\Lists\\list.asx", row.asx);
    // The order must be that of the references, not of the names: c, a, b stays c, a, b. Rows with
    // nothing playable expect no paths here.
    Paths read = take_paths(ReadAsxPlayList(u"\\Lists\\list.asx"));
    EXPECT_EQ(read, row.expected) << describe(read);
    std::vector<std::string> boxes = message_boxes();
    EXPECT_EQ(std::vector<std::string>(boxes.begin() + static_cast<long>(shown), boxes.end()),
              row.messages);
    shown = boxes.size();
  }
}

TEST_F(PlayListTest, APlayListThatCannotBeOpenedIsTold) {
  // A folder whose name ends in .asx exists but cannot be opened as a file, so it has to end the
  // same way as a path that is not there.
  make_folder(u"\\Lists\\folder.asx");
  for (const char16_t* path : {u"\\Lists\\gone.asx", u"\\Lists\\folder.asx"}) {
    EXPECT_EQ(ReadAsxPlayList(path), nullptr);
  }
  // One box for each attempt, with the same text for both causes.
  EXPECT_EQ(message_boxes(), (std::vector<std::string>{kCannotOpen, kCannotOpen}));
}

}  // namespace
}  // namespace corv::testing
