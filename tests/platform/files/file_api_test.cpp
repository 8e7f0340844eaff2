// GetFileAttributesW, FindFirstFileW/FindNextFileW/FindClose, CreateFileW/ReadFile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "corv/files.h"
#include "support/host_program.h"
#include "support/test_device.h"

namespace corv {
namespace {
namespace fs = std::filesystem;

// root/Sounds holds buzz.wav (5 bytes, written 2020-01-02 03:04:05 UTC), CBell.WAV,
// notes.txt, .hidden.wav, a read-only locked.wav and a folder Sub.
class FileApiTest : public ::testing::Test {
 protected:
  // Each file covers one rule the tests check: mixed-case names, a leading dot, missing write
  // permission, a subfolder and a folder with nothing in it. A renamed or added entry changes the
  // listings expected below.
  void SetUp() override {
    fs::path sounds = device_.root() / "Sounds";
    testing::write_host_file(sounds / "buzz.wav", "hello");
    testing::write_host_file(sounds / "CBell.WAV", "bell");
    testing::write_host_file(sounds / "notes.txt", "notes");
    testing::write_host_file(sounds / ".hidden.wav", "h");
    testing::write_host_file(sounds / "locked.wav", "l");
    // Write permission goes only after the content is written. A file without it is the one
    // expected to report FILE_ATTRIBUTE_READONLY.
    fs::permissions(sounds / "locked.wav", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(sounds / "Sub");
    fs::create_directory(device_.root() / "Empty");
    // The first entry is the access time, the second the modification time. They are set after the
    // write, which would otherwise leave the current time on the file.
    timespec times[2] = {{kWriteTime, 0}, {kWriteTime, 0}};
    ::utimensat(AT_FDCWD, (sounds / "buzz.wav").c_str(), times, 0);
  }

  // Every name a find reports, in order, with the error that ended it.
  std::vector<std::string> find_all(const std::u16string& pattern, DWORD* end_error) {
    // A search that cannot start gives an empty list and its own error. One that starts runs to
    // its end, so callers expect ERROR_NO_MORE_FILES.
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
      *end_error = GetLastError();
      return names;
    }
    // FindFirstFileW has already filled in the first match, so the body runs before the first
    // FindNextFileW; a plain while loop would lose that name.
    do {
      names.push_back(to_utf8(found.cFileName));
    } while (FindNextFileW(find, &found));
    *end_error = GetLastError();
    // The last error is saved before this call, which could replace it.
    EXPECT_TRUE(FindClose(find));
    return names;
  }

  static constexpr time_t kWriteTime = 1577934245;  // 2020-01-02 03:04:05 UTC
  // The framework builds a new fixture for each test, so every test starts with a fresh device and
  // SetUp fills it again.
  testing::TestDevice device_;
};

TEST_F(FileApiTest, AttributesTellFoldersFilesAndMissingPaths) {
  struct Case {
    std::u16string path;
    DWORD attributes;
    DWORD error;  // when the attributes are INVALID_FILE_ATTRIBUTES
  };
  // A missing last name gives ERROR_FILE_NOT_FOUND, a missing folder before it
  // ERROR_PATH_NOT_FOUND. In the registry.db row the first .. returns to the root and the second
  // would leave it. The last row is one backslash plus MAX_PATH letters, so one character more
  // than MAX_PATH.
  const Case cases[] = {
      {u"\\Sounds\\buzz.wav", FILE_ATTRIBUTE_ARCHIVE, 0},
      {u"\\SOUNDS\\BUZZ.WAV", FILE_ATTRIBUTE_ARCHIVE, 0},
      {u"\\sounds", FILE_ATTRIBUTE_DIRECTORY, 0},
      {u"\\", FILE_ATTRIBUTE_DIRECTORY, 0},
      {u"\\Sounds\\.hidden.wav", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, 0},
      {u"\\Sounds\\locked.wav", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 0},
      {u"\\Sounds\\missing.wav", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {u"\\Nowhere\\missing.wav", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
      {u"\\Sounds\\..\\..\\registry.db", INVALID_FILE_ATTRIBUTES, ERROR_BAD_PATHNAME},
      {u"http://example.com/a.mp3", INVALID_FILE_ATTRIBUTES, ERROR_BAD_PATHNAME},
      {u"\\" + std::u16string(MAX_PATH, u'a'), INVALID_FILE_ATTRIBUTES, ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(to_utf8(row.path));
    // Cleared so that an error left by the row before cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(row.path.c_str()), row.attributes);
    // The last error is compared only after a failure, because a call that succeeds need not set
    // it.
    if (row.attributes == INVALID_FILE_ATTRIBUTES) {
      EXPECT_EQ(GetLastError(), row.error);
    }
  }
}

TEST_F(FileApiTest, FindMatchesWildcardsWithoutRegardToCase) {
  struct Case {
    std::u16string pattern;
    std::vector<std::string> names;  // in byte order of the host names
  };
  // Byte order puts the dot first, then capitals, then small letters, hence CBell.WAV and Sub
  // before buzz.wav. Names with a leading dot are listed, and *.* also matches Sub, which has no
  // dot. In c*L.w?v the star takes "Bel" and the question mark takes "A" of CBell.WAV.
  const Case cases[] = {
      {u"\\Sounds\\*.WAV", {".hidden.wav", "CBell.WAV", "buzz.wav", "locked.wav"}},
      {u"\\sounds\\*.*",
       {".hidden.wav", "CBell.WAV", "Sub", "buzz.wav", "locked.wav", "notes.txt"}},
      {u"\\Sounds\\*", {".hidden.wav", "CBell.WAV", "Sub", "buzz.wav", "locked.wav", "notes.txt"}},
      {u"\\Sounds\\b?zz.*", {"buzz.wav"}},
      {u"\\Sounds\\c*L.w?v", {"CBell.WAV"}},
      {u"\\Sounds\\BUZZ.WAV", {"buzz.wav"}},
      {u"\\Sounds\\sub", {"Sub"}},
      {u"\\*", {"Empty", "Sounds"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(to_utf8(row.pattern));
    DWORD end_error = 0;
    EXPECT_EQ(find_all(row.pattern, &end_error), row.names);
    EXPECT_EQ(end_error, static_cast<DWORD>(ERROR_NO_MORE_FILES));
  }
}

TEST_F(FileApiTest, FindFailsCleanlyWhenNothingMatches) {
  struct Case {
    std::u16string pattern;
    DWORD error;
  };
  const Case cases[] = {
      {u"\\Empty\\*", ERROR_FILE_NOT_FOUND},
      {u"\\Sounds\\*.mp3", ERROR_FILE_NOT_FOUND},
      {u"\\Nowhere\\*.wav", ERROR_PATH_NOT_FOUND},
      {u"\\Sounds\\buzz.wav\\*", ERROR_PATH_NOT_FOUND},
      {u"\\Sounds\\..\\*", ERROR_BAD_PATHNAME},
      {u"\\" + std::u16string(MAX_PATH, u'a') + u"\\*", ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(to_utf8(row.pattern));
    WIN32_FIND_DATAW found{};
    SetLastError(0);
    EXPECT_EQ(FindFirstFileW(row.pattern.c_str(), &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), row.error);
  }
  // A folder that is there but cannot be read lists nothing (root reads every folder).
  if (::geteuid() != 0) {
    fs::create_directory(device_.root() / "Locked");
    fs::permissions(device_.root() / "Locked", fs::perms::none);
    WIN32_FIND_DATAW found{};
    EXPECT_EQ(FindFirstFileW(u"\\Locked\\*.*", &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    fs::permissions(device_.root() / "Locked", fs::perms::owner_all);
  }
}

// The find data's dwOID and GetFileInformationByHandle tell one real file or folder from
// another, whichever path or link reached it.
TEST_F(FileApiTest, OneRealFolderHasOneIdentityThroughEveryLink) {
  fs::create_directory_symlink(device_.root() / "Sounds", device_.root() / "Linked");
  auto digest = [](const std::u16string& path) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(path.c_str(), &found);
    EXPECT_NE(find, INVALID_HANDLE_VALUE) << to_utf8(path);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    return found.dwOID;
  };
  auto identity = [](const std::u16string& path) {
    HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << to_utf8(path);
    BY_HANDLE_FILE_INFORMATION information{};
    EXPECT_TRUE(GetFileInformationByHandle(handle, &information));
    EXPECT_TRUE(CloseHandle(handle));
    return std::vector<DWORD>{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                              information.nFileIndexLow, information.dwFileAttributes,
                              information.dwOID};
  };
  EXPECT_EQ(digest(u"\\Sounds"), digest(u"\\LINKED"));
  EXPECT_NE(digest(u"\\Sounds"), digest(u"\\Empty"));
  EXPECT_EQ(digest(u"\\Sounds\\buzz.wav"), digest(u"\\Linked\\buzz.wav"));
  EXPECT_EQ(identity(u"\\sounds"), identity(u"\\Linked"));
  EXPECT_NE(identity(u"\\Sounds"), identity(u"\\Empty"));
  EXPECT_EQ(identity(u"\\Sounds")[3], FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(identity(u"\\Sounds")[4], digest(u"\\Sounds"));

  // A folder opened this way is for asking about, not for reading; a missing one fails.
  HANDLE folder = CreateFileW(u"\\Sounds", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  char byte = 0;
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(folder, &byte, 1, &read, nullptr));
  EXPECT_TRUE(CloseHandle(folder));
  EXPECT_EQ(CreateFileW(u"\\Nowhere\\x", 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  BY_HANDLE_FILE_INFORMATION information{};
  EXPECT_FALSE(GetFileInformationByHandle(reinterpret_cast<HANDLE>(0x7777), &information));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileApiTest, FindReportsSizeTimeAndAttributes) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(u"\\Sounds\\Buzz.*", &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // The name comes back as the host spells it, not as the pattern does.
  EXPECT_EQ(std::u16string(found.cFileName), u"buzz.wav");
  EXPECT_EQ(found.nFileSizeLow, 5u);
  EXPECT_EQ(found.nFileSizeHigh, 0u);
  EXPECT_EQ(found.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  // 100-nanosecond units from 1601 to the write time.
  uint64_t expected = (uint64_t(kWriteTime) + 11644473600ULL) * 10000000ULL;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // The expected value is (1577934245 + 11644473600) * 10000000 = 132224078450000000.
  uint64_t written =
      (uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
  EXPECT_EQ(written, expected);
  // Only buzz.wav matches, so the second step already ends the search.
  EXPECT_FALSE(FindNextFileW(find, &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  // Closing ends the handle's life, and a second close must be noticed as an error.
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileApiTest, RootListsStorageCardsAsFolders) {
  // The card's folder lies beside the root, not in it, so it can appear in the listing only
  // through the property set below.
  fs::path card = device_.folder() / "card";
  testing::write_host_file(card / "Music/a.mp3", "x");
  // The part of the key after "card." becomes the folder name under the root, and the value is the
  // host folder behind it.
  device_.set_property("card.Storage Card", card.string());
  DWORD end_error = 0;
  // The card is sorted in among the root's own folders.
  EXPECT_EQ(find_all(u"\\*", &end_error),
            (std::vector<std::string>{"Empty", "Sounds", "Storage Card"}));
  EXPECT_EQ(find_all(u"\\Storage Card\\Music\\*.MP3", &end_error),
            std::vector<std::string>{"a.mp3"});
  EXPECT_EQ(GetFileAttributesW(u"\\storage card"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileApiTest, ReadsAFileInPieces) {
  HANDLE file = CreateFileW(u"\\sounds\\BUZZ.wav", GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // A nonzero start shows that the call really writes the high half.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(file, &high), 5u);
  EXPECT_EQ(high, 0u);
  char buffer[8] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer, 3, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "hel");
  // The read continues at offset 3 and asks for 8 bytes, but only 2 remain. The buffer then holds
  // "lol", with the last letter left from the first read, so the length has to come from the
  // count.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "lo");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);  // at the end: success with nothing read
  EXPECT_TRUE(CloseHandle(file));

  // The closed handle and made-up ones are refused, not followed.
  for (HANDLE bad : {file, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE,
                     reinterpret_cast<HANDLE>(uintptr_t{0x12345678})}) {
    SetLastError(0);
    EXPECT_FALSE(ReadFile(bad, buffer, 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(CloseHandle(bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

TEST_F(FileApiTest, OpensOnlyExistingFilesForReading) {
  struct Case {
    std::u16string path;
    DWORD access;
    DWORD disposition;
    DWORD error;
  };
  // Apart from the missing and malformed paths, the refusals are ERROR_ACCESS_DENIED: opening a
  // folder, asking to write, and asking to create even with read access.
  const Case cases[] = {
      {u"\\Sounds\\missing.wav", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {u"\\Nowhere\\missing.wav", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {u"\\Sounds", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {u"\\Sounds\\buzz.wav", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {u"\\Sounds\\new.wav", GENERIC_READ, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {u"\\Sounds\\..\\..\\registry.db", GENERIC_READ, OPEN_EXISTING, ERROR_BAD_PATHNAME},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(to_utf8(row.path));
    SetLastError(0);
    EXPECT_EQ(CreateFileW(row.path.c_str(), row.access, 0, nullptr, row.disposition, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), row.error);
  }
  // The refused CREATE_ALWAYS must not leave an empty file behind.
  EXPECT_FALSE(fs::exists(device_.root() / "Sounds/new.wav"));
}

}  // namespace
}  // namespace corv
