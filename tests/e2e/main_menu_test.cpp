// The main program's menus driven as a user does, with `corv key`, on a device with the
// real programs: cancelling a snooze, the help viewer, and the control panel's sound
// settings, each started by the main program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/resources/command_ids.h"
#include "e2e/e2e_fixture.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

constexpr const char* AlarmThreeKey = "Software\\Marlstone\\Corvane\\Alarms\\2";

class MainMenuTest : public EndToEndTest {
 protected:
  void TearDown() override {
    if (!saved_path_.empty()) ::setenv("PATH", saved_path_.c_str(), 1);
    EndToEndTest::TearDown();
    std::error_code ignored;
    if (!opener_folder_.empty()) std::filesystem::remove_all(opener_folder_, ignored);
  }

  // A stand-in for the host's opener, found first on PATH by every program this test
  // starts: it writes its arguments to a file.
  void use_recording_opener() {
    opener_folder_ =
        device_.folder().parent_path() / (device_.folder().filename().string() + "-bin");
    opened_ = opener_folder_ / "opened";
    write_host_file(opener_folder_ / "xdg-open",
                    "#!/bin/sh\necho \"$@\" >> '" + opened_.string() + "'\n");
    std::filesystem::permissions(opener_folder_ / "xdg-open", std::filesystem::perms::owner_all);
    replace_path(opener_folder_.string() + ":" + std::getenv("PATH"));
  }
  // A host without any opener.
  void use_no_opener() { replace_path("/nonexistent"); }

  void replace_path(const std::string& path) {
    if (saved_path_.empty()) saved_path_ = std::getenv("PATH");
    ::setenv("PATH", path.c_str(), 1);
  }

  DWORD start_main_program(const char16_t* command_line = nullptr) {
    DWORD process = start(kMainProgram, command_line);
    EXPECT_NE(process, 0u);
    EXPECT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"Corvane") != nullptr; }));
    return process;
  }

  void close_main_program(DWORD process) {
    PostMessageW(FindWindowW(u"Corvane", u"Corvane"), WM_CLOSE, 0, 0);
    EXPECT_EQ(wait_for_exit(process), 0);
  }

  size_t popups_shown() { return count_shown("MenuPopup"); }
  size_t count_shown(const std::string& window_class) {
    size_t shown = 0;
    for (const std::string& line : lines_of("window.show", "Corvane")) {
      if (json_field(line, "class") == window_class) ++shown;
    }
    return shown;
  }

  std::string opened() { return read_host_file(opened_); }

  std::filesystem::path opener_folder_;
  std::filesystem::path opened_;
  std::string saved_path_;
};

// Alarm 3 rings and is snoozed with the left soft key; the right soft key's menu then has
// "Отменить Подремать" first, and Enter on it puts the alarm back on its regular time.
TEST_F(MainMenuTest, CancelSnoozeFromTheMenuDropsThePendingSnooze) {
  ASSERT_EQ(corv({"time", "set", "2026-12-22T07:00:00"}), 0);
  set_alarm(2, true, 6, 30);
  ASSERT_EQ(corv({"reg", "set", AlarmThreeKey, "Days", "dword", "127"}), 0);

  DWORD process = start_main_program(u"/ID:2");
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.open", "Corvane").empty(); },
                         std::chrono::seconds(20)));
  ASSERT_EQ(corv({"key", "F1"}), 0);
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.end", "Corvane").empty(); }));
  std::string snoozed = pending_start(u"/ID:2");
  ASSERT_FALSE(snoozed.empty());
  EXPECT_EQ(snoozed.substr(0, 13), "2026-12-22T07") << "snoozed for minutes, not days";

  ASSERT_EQ(corv({"key", "F2"}), 0);
  ASSERT_TRUE(wait_until([this] { return popups_shown() == 1; }));
  ASSERT_EQ(corv({"key", "Enter"}), 0);
  ASSERT_TRUE(wait_until([] { return pending_start(u"/ID:2") == "2026-12-23T06:30:00.000"; }))
      << pending_start(u"/ID:2");
  CommandRun list = run_device_command({"notify", "list"}, device_.folder());
  EXPECT_NE(list.out.find("2026-12-23T06:30"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find(snoozed.substr(0, 16)), std::string::npos) << list.out;

  // With nothing snoozed the item is grayed: Enter on it does nothing and the menu stays.
  ASSERT_EQ(corv({"key", "F2"}), 0);
  ASSERT_TRUE(wait_until([this] { return popups_shown() == 2; }));
  ASSERT_EQ(corv({"key", "Enter"}), 0);
  ASSERT_EQ(corv({"key", "Escape"}), 0);
  EXPECT_EQ(pending_start(u"/ID:2"), "2026-12-23T06:30:00.000");
  close_main_program(process);
}

// The older flavour's "Помощь" opens the help file in the host's browser.
TEST_F(MainMenuTest, HelpOpensTheHelpFileInTheHostsBrowser) {
  device_.set_property("os_major", "4");
  use_recording_opener();
  DWORD process = start_main_program();
  std::string help_file = "file://" + (device_.root() / "Windows" / "corv.htp").string();

  // "Файл": cancel snooze, silence all, sleep, countdown, then help.
  ASSERT_EQ(corv({"key", "F1"}), 0);
  ASSERT_TRUE(wait_until([this] { return popups_shown() == 1; }));
  for (int step = 0; step < 4; ++step) ASSERT_EQ(corv({"key", "Down"}), 0);
  ASSERT_EQ(corv({"key", "Enter"}), 0);
  ASSERT_TRUE(wait_until([this] { return !opened().empty(); })) << "no browser was started";
  EXPECT_EQ(opened(), help_file + "\n");
  ASSERT_TRUE(wait_until([this] { return !lines_of("process.exit", "peghelp").empty(); }));

  for (const std::string& line : lines_of("process.exit", "peghelp")) {
    EXPECT_EQ(json_number(line, "code"), 0);
  }
  close_main_program(process);
}

// The viewer finds the help file whatever the case of its name; without a browser it says
// where the file is, and a missing file is told apart.
TEST_F(MainMenuTest, HelpViewerWithoutABrowserSaysWhereTheFileIs) {
  use_no_opener();
  struct Row {
    const char16_t* command_line;
    int exit_code;
  };
  const Row rows[] = {
      {u"file:CORV.HTP#corv_help", 3},
      {u"corv.htp", 3},
      {u"file:missing.htp", 2},
      {u"", 1},
  };
  for (const Row& row : rows) {
    DWORD viewer = start(u"\\Windows\\peghelp.exe", row.command_line);
    ASSERT_NE(viewer, 0u);
    EXPECT_EQ(wait_for_exit(viewer), row.exit_code);
  }
  std::vector<std::string> unavailable = lines_of("shell.open.unavailable", "peghelp");
  ASSERT_EQ(unavailable.size(), 2u);
  EXPECT_EQ(json_field(unavailable[0], "host"), (device_.root() / "Windows" / "corv.htp").string());
}

// The sound settings command starts the control panel's sound applet; a step down of the
// volume and OK write the device's volume, which every program reads.
TEST_F(MainMenuTest, SoundSettingsCommandStartsTheControlPanelWhichSetsTheVolume) {
  device_.set_property("volume", "0x80008000");
  DWORD process = start_main_program();
  PostMessageW(FindWindowW(u"Corvane", u"Corvane"), WM_COMMAND, MAKEWPARAM(CommandSoundSettings, 0),
               0);
  ASSERT_TRUE(wait_until([this] { return !lines_of("dialog.open", "ctlpnl").empty(); }));
  EXPECT_EQ(json_field(lines_of("dialog.open", "ctlpnl").front(), "caption"), "Звуки");
  EXPECT_EQ(json_field(lines_of("process.main", "ctlpnl").front(), "cmdline"), "sounds.cpl");

  // The focus starts on "−": Enter steps down from half to four tenths; F1 is OK.
  ASSERT_EQ(corv({"key", "Enter"}), 0);
  // The applet ends on the key's press, so its release may find nobody to take it.
  corv({"key", "F1"});
  ASSERT_TRUE(wait_until([this] { return !lines_of("process.exit", "ctlpnl").empty(); }));
  EXPECT_EQ(json_number(lines_of("process.exit", "ctlpnl").front(), "code"), 0);
  ASSERT_EQ(lines_of("volume.set", "ctlpnl").size(), 1u);
  EXPECT_EQ(json_number(lines_of("volume.set", "ctlpnl").front(), "word"), 0x66666666);
  EXPECT_NE(read_host_file(device_.folder() / "device.conf").find("volume = 0x66666666"),
            std::string::npos);
  close_main_program(process);
}

}  // namespace
}  // namespace corv::testing
