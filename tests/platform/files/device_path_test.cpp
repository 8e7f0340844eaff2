/*
 * Checks the translation between backslash-separated device paths and host paths in both
 * directions. The fixture lays out mixed-case files below the device root and maps a second host
 * folder as a storage card through a device property, so a path can lead into either tree. The way
 * to the host ignores case, keeps the host's spelling and reports a Windows error code for a
 * refused path; the way back yields nothing for a host path outside both trees. Splitting a path
 * works on the text alone and needs no device.
 */
#include "files/device_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/unicode.h"
#include "support/host_program.h"
#include "support/test_device.h"

namespace corv {
namespace {
namespace fs = std::filesystem;

// A device with a few host files of mixed case and a storage card:
//   root/IPSM/Program Files/Corvane/Corvane.exe
//   root/Music/Buzz.wav, root/Music/buzz.wav   (differ only by case)
//   root/музыка/Песня.mp3
//   card/Music/Song.MP3                      (shown as \Storage Card)
class DevicePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_host_file(device_.root() / "IPSM/Program Files/Corvane/Corvane.exe", "x");
    testing::write_host_file(device_.root() / "Music/Buzz.wav", "upper");
    // The two names can exist side by side only on a case-sensitive host file system, and the rule
    // for choosing between them is tested with this pair.
    testing::write_host_file(device_.root() / "Music/buzz.wav", "lower");
    testing::write_host_file(device_.root() / "музыка/Песня.mp3", "x");
    card_ = device_.folder() / "card";
    testing::write_host_file(card_ / "Music/Song.MP3", "x");
    // The part of the property name after "card." is the folder name shown at the device root, and
    // the value is the host folder behind it.
    device_.set_property("card.Storage Card", card_.string());
  }

  testing::TestDevice device_;
  fs::path card_;
};

TEST_F(DevicePathTest, MapsComponentsIgnoringCaseAndKeepsTheHostSpelling) {
  struct Case {
    std::u16string device_path;
    std::string expected;  // below the device root; "card:" for below the storage card
  };
  const Case cases[] = {
      {u"\\IPSM\\Program Files\\Corvane\\Corvane.exe", "IPSM/Program Files/Corvane/Corvane.exe"},
      {u"\\ipsm\\PROGRAM FILES\\corvane\\CORVANE.EXE", "IPSM/Program Files/Corvane/Corvane.exe"},
      {u"IPSM\\Program Files", "IPSM/Program Files"},
      {u"\\IPSM\\\\Program Files\\.\\Corvane\\", "IPSM/Program Files/Corvane"},
      // Components that do not exist keep the spelling given, below the host spelling.
      {u"\\ipsm\\New Folder\\Sub\\a.TXT", "IPSM/New Folder/Sub/a.TXT"},
      // Several entries differing by case: the exact one, else the first in byte order.
      {u"\\Music\\buzz.wav", "Music/buzz.wav"},
      {u"\\Music\\Buzz.wav", "Music/Buzz.wav"},
      {u"\\MUSIC\\BUZZ.WAV", "Music/Buzz.wav"},
      {u"\\МУЗЫКА\\песня.MP3", "музыка/Песня.mp3"},
      {u"\\", ""},
      {u"\\storage CARD\\music\\song.mp3", "card:Music/Song.MP3"},
      {u"\\Storage Card", "card:"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(to_utf8(row.device_path));
    // A nonzero start value shows that success writes ERROR_SUCCESS instead of leaving the
    // variable alone.
    DWORD error = 12345;
    auto host = host_path_for(row.device_path, &error);
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    // Searching backwards from position 0 tests only for a prefix. For "card:Music/Song.MP3" it
    // matches, and dropping five characters leaves "Music/Song.MP3" below the card folder.
    bool on_card = row.expected.rfind("card:", 0) == 0;
    fs::path expected = on_card ? card_ : device_.root();
    std::string below = on_card ? row.expected.substr(5) : row.expected;
    // Appending an empty path would add a trailing separator, and the root would then no longer
    // compare equal.
    if (!below.empty()) expected /= below;
    EXPECT_EQ(host->lexically_normal(), expected);
  }
}

TEST_F(DevicePathTest, RefusesPathsThatAreNotDevicePaths) {
  // One backslash and 258 letters make 259 characters, which with the terminating null just fill
  // MAX_PATH (260). One more letter must be refused.
  std::u16string longest = u"\\" + std::u16string(MAX_PATH - 2, u'a');
  struct Case {
    std::u16string device_path;
    DWORD error;
  };
  // A .. component is refused wherever it leads, even in \Music\.. which would stay inside the
  // root. The empty path has an error of its own.
  const Case cases[] = {
      {u"\\IPSM\\..\\..\\etc\\passwd", ERROR_BAD_PATHNAME},
      {u"..\\x", ERROR_BAD_PATHNAME},
      {u"\\Music\\..", ERROR_BAD_PATHNAME},
      {u"\\IPSM/../../etc", ERROR_BAD_PATHNAME},
      {u"/etc/passwd", ERROR_BAD_PATHNAME},
      {u"\\Music\\*.wav", ERROR_BAD_PATHNAME},
      {u"\\C:\\x", ERROR_BAD_PATHNAME},
      {u"\\a\tb", ERROR_BAD_PATHNAME},
      {u"", ERROR_PATH_NOT_FOUND},
      {longest + u"a", ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(to_utf8(row.device_path));
    DWORD error = 0;
    EXPECT_FALSE(host_path_for(row.device_path, &error).has_value());
    EXPECT_EQ(error, row.error);
  }
  ASSERT_EQ(longest.size(), static_cast<size_t>(MAX_PATH - 1));
  // No such file exists, yet the path is accepted: the translation does not require its target to
  // be there.
  EXPECT_TRUE(host_path_for(longest).has_value());
}

TEST_F(DevicePathTest, FollowsLinksInsideTheRootToHostFolders) {
  // The link's target lies beside the root, not below it. The result must keep the link's own path
  // instead of the resolved target, while names below the link are still matched without regard to
  // case.
  fs::path music = device_.folder() / "host-music";
  testing::write_host_file(music / "Album/Track.ogg", "x");
  fs::create_directory_symlink(music, device_.root() / "My Documents");
  auto host = host_path_for(u"\\my documents\\album\\track.OGG");
  ASSERT_TRUE(host.has_value());
  EXPECT_EQ(*host, device_.root() / "My Documents/Album/Track.ogg");
  EXPECT_TRUE(fs::is_regular_file(*host));
}

TEST_F(DevicePathTest, GivesTheDevicePathOfAHostPath) {
  EXPECT_EQ(device_path_for(device_.root() / "IPSM/Program Files"), u"\\IPSM\\Program Files");
  EXPECT_EQ(device_path_for(device_.root()), u"\\");
  EXPECT_EQ(device_path_for(card_ / "Music/Song.MP3"), u"\\Storage Card\\Music\\Song.MP3");
  EXPECT_EQ(device_path_for(device_.root() / "музыка"), u"\\музыка");
  EXPECT_FALSE(device_path_for("/etc/passwd").has_value());
  // As text this path begins with the root, but the .. leads out of it, so comparing prefixes
  // alone would not be enough.
  EXPECT_FALSE(device_path_for(device_.root() / "../registry.db").has_value());
}

TEST(DevicePathSplit, SplitsAtTheLastBackslash) {
  EXPECT_EQ(split_device_path(u"\\A\\b.wav"),
            std::make_pair(std::u16string_view(u"\\A"), std::u16string_view(u"b.wav")));
  // A file directly in the root keeps "\" as its folder, which sets it apart from a bare name,
  // whose folder part is empty.
  EXPECT_EQ(split_device_path(u"\\b.wav"),
            std::make_pair(std::u16string_view(u"\\"), std::u16string_view(u"b.wav")));
  EXPECT_EQ(split_device_path(u"b.wav"),
            std::make_pair(std::u16string_view(), std::u16string_view(u"b.wav")));
}

}  // namespace
}  // namespace corv
