// A device folder is its user's alone: made private, refused when someone else owns it or
// may write it or when its own files are links, and never found in a shared folder.
#include "base/device_trust.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/device.h"
#include "corv/registry.h"
#include "support/host_program.h"
#include "support/test_device.h"

namespace corv {
namespace {
namespace fs = std::filesystem;

// lstat describes a link itself rather than its target. The mask drops the file type and keeps the
// permission bits, so 0100600 becomes 0600. A path that cannot be examined gives 0.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class DeviceTrustTest : public ::testing::Test {
 protected:
  // No device is passed here, so the command works on the device that is current in the
  // environment.
  testing::CommandRun corv(std::vector<std::string> arguments) {
    return testing::run_device_command(std::move(arguments), outside_);
  }

  testing::TestDevice device_;
  // Where the command's output goes, outside the device folder under test.
  fs::path outside_ = [] {
    // mkdtemp replaces the six X characters in place, which is why it is given a writable string,
    // and creates a folder of that unique name.
    std::string pattern = (fs::temp_directory_path() / "corv-trust-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()));
  }();
  ~DeviceTrustTest() override {
    std::error_code error;
    // The error_code form reports failure without throwing, as a destructor must not let an
    // exception escape.
    fs::remove_all(outside_, error);
  }
};

TEST_F(DeviceTrustTest, TheFolderAndItsFilesAreTheUsersAlone) {
  testing::CommandRun install = corv({"install"});
  ASSERT_EQ(install.exit_code, 0) << install.error;
  ASSERT_EQ(corv({"reg", "set", "Software\\Marlstone\\Corvane", "Color", "dword", "1"}).exit_code,
            0);
  EXPECT_EQ(mode_of(device_.folder()), 0700u);
  EXPECT_EQ(mode_of(device_.folder() / "run"), 0700u);
  for (const char* file : {"registry.db", "device.conf", "log.jsonl"}) {
    SCOPED_TRACE(file);
    // The mask looks only at the bits for group and others: 0600 passes, while 0640 would leave
    // 040 and fail.
    EXPECT_EQ(mode_of(device_.folder() / file) & 077, 0u);
  }
  corv({"stop"});
}

// Each row plants something in the device folder that a program must not go along with.
struct Planting {
  const char* name;
  // A plain function pointer, so the functions in the table cannot capture anything and get both
  // folders as arguments.
  void (*plant)(const fs::path& device, const fs::path& victim);
  const char* said;
};

const Planting kPlantings[] = {
    {"FolderWritableByOthers",
     [](const fs::path& device, const fs::path&) { ::chmod(device.c_str(), 0777); },
     "may be written by other users"},
    {"RunFolderIsALink",
     [](const fs::path& device, const fs::path& victim) {
       // The name has to be free first, since creating a link fails where something already
       // exists.
       fs::remove_all(device / "run");
       fs::create_directory_symlink(victim, device / "run");
     },
     "run is a symbolic link"},
    {"LogIsALink",
     [](const fs::path& device, const fs::path& victim) {
       // The link leads to a real file outside the device, so a log line written through it would
       // show up as changed content there.
       fs::create_symlink(victim / "precious", device / "log.jsonl");
     },
     "log.jsonl is a symbolic link"},
    {"DatabaseIsALink",
     [](const fs::path& device, const fs::path& victim) {
       fs::create_symlink(victim / "precious", device / "registry.db");
     },
     "registry.db is a symbolic link"},
};

TEST_F(DeviceTrustTest, PlantedFoldersAndLinksAreRefusedAndLeftUntouched) {
  for (const Planting& planting : kPlantings) {
    SCOPED_TRACE(planting.name);
    // Each row gets a fresh device, made while the fixture's own still exists. The command run
    // below is expected to meet this one.
    testing::TestDevice device;
    fs::path victim = outside_ / planting.name;
    // The mode is set explicitly after this, because the umask would otherwise decide it and the
    // later comparison with 0755 needs an exact start value.
    fs::create_directories(victim);
    ::chmod(victim.c_str(), 0755);
    testing::write_host_file(victim / "precious", "keep me\n");
    planting.plant(device.folder(), victim);

    testing::CommandRun run = corv({"reg", "set", "Software", "X", "dword", "1"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.error.find(planting.said), std::string::npos) << run.error;
    EXPECT_EQ(testing::read_host_file(victim / "precious"), "keep me\n");
    // Making the run folder private through the link would turn this 0755 into 0700, so the mode
    // is checked as well as the content.
    EXPECT_EQ(mode_of(victim), 0755u);
    ::chmod(device.folder().c_str(), 0700);
  }
}

TEST_F(DeviceTrustTest, AFolderOfAnotherUserIsRefused) {
  passwd* nobody = ::getpwnam("nobody");
  // Only root may give a folder to another user, so without root the refusal cannot be set up and
  // the test is skipped.
  if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root to give a folder away";
  ASSERT_EQ(::chown(device_.folder().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  testing::CommandRun run = corv({"reg", "dump"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.error.find("belongs to another user"), std::string::npos) << run.error;
  // Ownership returns to root, the user running the test, before the fixture takes the device
  // down.
  ASSERT_EQ(::chown(device_.folder().c_str(), 0, 0), 0);
}

TEST_F(DeviceTrustTest, WithoutHomeTheDefaultDeviceIsInTheAccountsHome) {
  // Requires CORV_DEVICE to be set, since a string cannot be built from null. The values are
  // copied because changing the environment may invalidate the pointers that getenv returned.
  std::string saved_device = std::getenv("CORV_DEVICE");
  const char* home = std::getenv("HOME");
  std::string saved_home = home != nullptr ? home : "";
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string saved_data = data != nullptr ? data : "";
  ::unsetenv("CORV_DEVICE");
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  // The environment is restored before the first assertion, because a failed ASSERT leaves the
  // test at once. HOME and XDG_DATA_HOME come back only if they existed, so an unset variable does
  // not turn into an empty one.
  fs::path folder = device_folder();
  ::setenv("CORV_DEVICE", saved_device.c_str(), 1);
  if (home != nullptr) ::setenv("HOME", saved_home.c_str(), 1);
  if (data != nullptr) ::setenv("XDG_DATA_HOME", saved_data.c_str(), 1);

  ASSERT_FALSE(account_home().empty());
  EXPECT_EQ(folder, account_home() / ".local/share/corvane/device");
  // rfind with position 0 returns 0 only when the path begins with /tmp.
  EXPECT_NE(folder.string().rfind("/tmp", 0), 0u);
}

}  // namespace
}  // namespace corv
