// corv reg set/get/dump, run as the built device command on a throw-away device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corv/registry.h"
#include "support/host_program.h"
#include "support/test_device.h"

namespace {

using corv::testing::CommandRun;
using corv::testing::run_device_command;
using corv::testing::TestDevice;

// gtest builds a new fixture object for each test, so each test works on its own device and a dump
// shows nothing that another test wrote.
class RegVerbsTest : public ::testing::Test {
 protected:
  // Runs corv-device with the arguments on this test's device.
  CommandRun corv(std::vector<std::string> arguments) {
    // The command runs as a separate process but on this device's folder, so the Reg* calls made
    // directly in a test see the same registry.
    return run_device_command(std::move(arguments), device_.folder());
  }

  TestDevice device_;
};

TEST_F(RegVerbsTest, SetThenGetAndDumpShowTheValues) {
  const std::string alarm = "Software\\Marlstone\\Corvane\\Alarms\\0";
  ASSERT_EQ(corv({"reg", "set", alarm, "AThour", "dword", "0x0f"}).exit_code, 0);
  ASSERT_EQ(corv({"reg", "set", alarm, "ATmin", "dword", "30"}).exit_code, 0);
  ASSERT_EQ(corv({"reg", "set", alarm, "AlarmName", "sz", "Подъём"}).exit_code, 0);
  // 4294967295 is 0xffffffff, the largest number a DWORD holds. The next test shows that
  // 0x100000000, one more, is refused.
  ASSERT_EQ(corv({"reg", "set", "Software\\Marlstone\\Corvane", "Volume", "dword", "4294967295"})
                .exit_code,
            0);

  // The program reads what the command wrote: a text is UTF-16 with its terminator.
  HKEY key = nullptr;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane\\Alarms\\0", 0, 0, &key),
      ERROR_SUCCESS);
  WCHAR name[16] = {};
  // The size counts bytes, not characters: 32 for the sixteen units of name.
  DWORD size = sizeof name;
  DWORD type = 0;
  ASSERT_EQ(
      RegQueryValueExW(key, u"AlarmName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // Six letters and the terminator make 7 units, or 14 bytes.
  EXPECT_EQ(size, 7u * sizeof(WCHAR));
  EXPECT_EQ(std::u16string(name), u"Подъём");
  // The last byte is zero, so the dump below shows hex:01,ab,00 only if the data is printed by its
  // size and not up to a zero.
  const BYTE blob[] = {0x01, 0xAB, 0x00};
  ASSERT_EQ(RegSetValueExW(key, u"Raw", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  RegCloseKey(key);

  EXPECT_EQ(corv({"reg", "get", alarm, "AThour"}).out, "15\n");
  // Both the path and the value name are spelled in another case than when written. get prints the
  // bare text, without the quotes that dump puts around it.
  EXPECT_EQ(corv({"reg", "get", "software\\MARLSTONE\\corvane\\alarms\\0", "alarmname"}).out,
            "Подъём\n");

  CommandRun dump = corv({"reg", "dump", "Software\\Marlstone"});
  EXPECT_EQ(dump.exit_code, 0) << dump.error;
  // Marlstone has a heading although it holds no values, because it is the key asked for; Alarms,
  // also without values, has none. Values do not follow their case-folded names, which would put
  // AlarmName first.
  EXPECT_EQ(dump.out,
            "[HKEY_LOCAL_MACHINE\\Software\\Marlstone]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Marlstone\\Corvane]\n"
            "Volume = dword:0xffffffff (4294967295)\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Marlstone\\Corvane\\Alarms\\0]\n"
            "AThour = dword:0x0000000f (15)\n"
            "ATmin = dword:0x0000001e (30)\n"
            "AlarmName = sz:\"Подъём\"\n"
            "Raw = hex:01,ab,00\n");
  // A path from the dump can be given back.
  EXPECT_EQ(corv({"reg", "get", "HKEY_LOCAL_MACHINE\\" + alarm, "ATmin"}).out, "30\n");
  // With no path the dump starts above Software. One line is searched for, so other keys in the
  // output do not matter.
  EXPECT_NE(corv({"reg", "dump"}).out.find("AThour = dword:0x0000000f (15)"), std::string::npos);
}

TEST_F(RegVerbsTest, MissingKeysValuesAndBadUsageGiveTheirExitCodes) {
  ASSERT_EQ(corv({"reg", "set", "Software\\Here", "Number", "dword", "1"}).exit_code, 0);
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
  };
  const Case cases[] = {
      {{"reg", "get", "Software\\Missing", "Number"}, 1},
      {{"reg", "get", "Software\\Here", "Missing"}, 1},
      {{"reg", "dump", "Software\\Missing"}, 1},
      {{"reg"}, 2},
      {{"reg", "list"}, 2},
      {{"reg", "get", "Software\\Here"}, 2},
      {{"reg", "dump", "Software", "Here"}, 2},
      {{"reg", "set", "Software\\Here", "Number", "qword", "1"}, 2},
      {{"reg", "set", "Software\\Here", "Number", "dword", "ten"}, 2},
      {{"reg", "set", "Software\\Here", "Number", "dword", "-1"}, 2},
      {{"reg", "set", "Software\\Here", "Number", "dword", "0x100000000"}, 2},
      {{"reg", "set", "Software\\\\Here", "Number", "dword", "1"}, 2},
      {{"reg", "set", "Software\\Here", "Number", "dword"}, 2},
      // Another root's name would become a key of that name that no program reads.
      {{"reg", "set", "HKEY_CURRENT_USER\\Software\\Here", "Number", "dword", "2"}, 2},
      {{"reg", "set", "hkcu\\Software\\Here", "Number", "dword", "2"}, 2},
      {{"reg", "get", "HKCU\\Software\\Here", "Number"}, 2},
      {{"reg", "dump", "HKEY_CLASSES_ROOT"}, 2},
  };
  for (const Case& row : cases) {
    std::string command;
    for (const std::string& argument : row.arguments) command += " " + argument;
    SCOPED_TRACE("corv" + command);
    CommandRun run = corv(row.arguments);
    EXPECT_EQ(run.exit_code, row.exit_code);
    EXPECT_FALSE(run.error.empty()) << "no message on stderr";
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_EQ(corv({"reg", "get", "Software\\Here", "Number"}).out, "1\n")
      << "a refused set changed the value";
  EXPECT_EQ(corv({"reg", "get", "HKLM\\Software\\Here", "Number"}).out, "1\n");
  const std::string dump = corv({"reg", "dump"}).out;
  EXPECT_EQ(dump.find("[HKEY_LOCAL_MACHINE\\HK"), std::string::npos)
      << "a refused set made a key:\n"
      << dump;
}

}  // namespace
