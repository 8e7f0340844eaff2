// The device command's install, start and log verbs, run as a user runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/device.h"
#include "base/unicode.h"
#include "corv/files.h"
#include "corv/registry.h"
#include "support/host_program.h"
#include "support/test_device.h"

namespace corv {
namespace {
namespace fs = std::filesystem;

const std::string kDeviceCommand = CORV_BUILD_DIR "/tools/corv-device";

class DeviceVerbsTest : public ::testing::Test {
 protected:
  // Runs the built command directly, without the script around it, and returns its exit code. The
  // output goes to a file, which the assertions print when a step fails.
  int corv(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kDeviceCommand);
    return testing::run_host_program(arguments, output_);
  }

  // Reads through this process's registry calls what the command wrote in its own process. The
  // texts in parentheses cannot equal a device path, so a failed comparison shows which step went
  // wrong.
  std::u16string install_record() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\Security\\AppInstall\\Marlstone Corvane", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
      return u"(no key)";
    }
    WCHAR value[MAX_PATH] = {};
    DWORD type = 0;
    // Counts bytes, not characters: 520 go in for 260 characters, and the stored size comes out.
    DWORD size = sizeof(value);
    LONG result =
        RegQueryValueExW(key, u"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return u"(no value)";
    // The stored size must include the terminating null. For \IPSM\Program Files\Corvane that is
    // 27 characters plus one, times two, which makes 56 bytes.
    EXPECT_EQ(size, (std::u16string(value).size() + 1) * sizeof(WCHAR));
    return value;
  }

  testing::TestDevice device_;
  fs::path output_ = device_.folder() / "output.txt";
};

TEST_F(DeviceVerbsTest, InstallMakesTheDeviceAndKeepsUserDataWhenRunAgain) {
  ASSERT_EQ(corv({"install"}), 0) << testing::read_host_file(output_);
  for (const char16_t* folder :
       {u"\\IPSM\\Program Files\\Corvane", u"\\IPSM\\Program Files\\Corvane\\sounds",
        u"\\Application Data\\Corvane", u"\\My Documents", u"\\Windows"}) {
    SCOPED_TRACE(to_utf8(folder));
    // Compares the whole value, so a missing folder or any additional attribute fails here.
    EXPECT_EQ(GetFileAttributesW(folder), FILE_ATTRIBUTE_DIRECTORY);
  }
  EXPECT_EQ(install_record(), u"\\IPSM\\Program Files\\Corvane");
  EXPECT_TRUE(fs::exists(device_.folder() / "device.conf"));
  // Both sides are brought to canonical form, so links or dots in the build path do not make equal
  // folders look different.
  EXPECT_EQ(fs::weakly_canonical(device_config().host_programs),
            fs::weakly_canonical(CORV_BUILD_DIR));

  // The programs the build has made so far are in place and runnable.
  struct Program {
    const char* built;
    const char16_t* installed;
  };
  for (const Program& program :
       {Program{"app/Corvane", u"\\IPSM\\Program Files\\Corvane\\Corvane.exe"},
        Program{"chime/Chime", u"\\IPSM\\Program Files\\Corvane\\Chime.exe"},
        Program{"manager/Corvmgr", u"\\Application Data\\Corvane\\Corvmgr.exe"}}) {
    // A program that has not been built yet is left out, so the test also works with a partial
    // build.
    if (!fs::exists(fs::path(CORV_BUILD_DIR) / program.built)) continue;
    SCOPED_TRACE(program.built);
    EXPECT_EQ(GetFileAttributesW(program.installed), FILE_ATTRIBUTE_ARCHIVE);
  }

  // The user's documents, settings and a changed device property survive a second run.
  testing::write_host_file(device_.root() / "My Documents/wake up.mp3", "music");
  // A file, a device property and a registry value are changed between the two runs, because each
  // is kept in a different place and install could overwrite one while sparing the others.
  device_.set_property("locale", "en-US");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD snooze = 7;
  ASSERT_EQ(RegSetValueExW(key, u"SnoozeTime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&snooze),
                           sizeof snooze),
            ERROR_SUCCESS);
  RegCloseKey(key);

  ASSERT_EQ(corv({"install"}), 0) << testing::read_host_file(output_);
  EXPECT_EQ(testing::read_host_file(device_.root() / "My Documents/wake up.mp3"), "music");
  EXPECT_EQ(device_config().locale, "en-US");
  EXPECT_EQ(install_record(), u"\\IPSM\\Program Files\\Corvane");
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane", 0, KEY_QUERY_VALUE, &key),
      ERROR_SUCCESS);
  // Starts at 0, so the 7 expected below can only come from the registry.
  DWORD stored = 0;
  DWORD size = sizeof stored;
  EXPECT_EQ(RegQueryValueExW(key, u"SnoozeTime", nullptr, nullptr, reinterpret_cast<BYTE*>(&stored),
                             &size),
            ERROR_SUCCESS);
  EXPECT_EQ(stored, 7u);
  RegCloseKey(key);
}

TEST_F(DeviceVerbsTest, StartRunsTheInstalledProgramAndReturnsItsExitCode) {
  ASSERT_EQ(corv({"install"}), 0) << testing::read_host_file(output_);
  // The recorder stands in for the main program.
  fs::path installed = device_root() / "IPSM/Program Files/Corvane/Corvane.exe";
  // This must follow the install, which may already have put the real program here, hence the
  // permission to overwrite.
  fs::copy_file(CORV_RECORDER, installed, fs::copy_options::overwrite_existing);
  fs::path recorded = device_.folder() / "recorded.txt";
  ::setenv("CORV_RECORDER_OUT", recorded.c_str(), 1);
  ::setenv("CORV_RECORDER_EXIT", "5", 1);

  // The name is matched without regard to case. The 5 is the recorder's own code, so the command
  // has to wait for the program to end before it can return it.
  EXPECT_EQ(corv({"start", "CORVANE", "/ID:3"}), 5);
  EXPECT_EQ(testing::read_host_file(recorded), "/ID:3");
  // With no further arguments the program gets an empty command line. The record changes from
  // "/ID:3" to empty, which shows that the second start really ran.
  EXPECT_EQ(corv({"start", "corvane"}), 5);
  EXPECT_EQ(testing::read_host_file(recorded), "");

  EXPECT_EQ(corv({"log"}), 0);
  // The log verb prints to the same output file, so it is read here before another command runs.
  std::string log = testing::read_host_file(output_);
  // The start is logged under the command's name and the exit under the program's own. The logged
  // path has the installed spelling, although the name was typed as CORVANE, and its backslashes
  // are doubled.
  EXPECT_NE(log.find("\"prog\":\"corv\",\"ev\":\"process.start\",\"path\":\"\\\\IPSM\\\\Program "
                     "Files\\\\Corvane\\\\Corvane.exe\",\"cmdline\":\"/ID:3\""),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\"prog\":\"Corvane\",\"ev\":\"process.exit\",\"code\":5"), std::string::npos)
      << log;
  ::unsetenv("CORV_RECORDER_OUT");
  ::unsetenv("CORV_RECORDER_EXIT");

  // Unknown names and programs that are not there are refused with a message.
  fs::remove(device_root() / "IPSM/Program Files/Corvane/Chime.exe");
  // Chime is a known name whose file has just been removed, whereas Notepad is not known at all;
  // both end with 1.
  EXPECT_EQ(corv({"start", "Chime"}), 1);
  EXPECT_EQ(corv({"start", "Notepad"}), 1);
}

}  // namespace
}  // namespace corv
