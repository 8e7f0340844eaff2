// corv key, tap, shot, screen and flavour against a real second program with a screen.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "base/device.h"
#include "platform/display/display_fixture.h"
#include "support/device_log_reader.h"
#include "support/host_program.h"
#include "support/png_file.h"

namespace corv::testing {
namespace {

constexpr int TitleHeight = 26;

class ScreenVerbsTest : public DisplayTest {};

TEST_F(ScreenVerbsTest, KeysReachTheProgramInFrontAsTyped) {
  ASSERT_NE(start_peer(), 0);
  const std::pair<const char*, int> keys[] = {{"F1", 0x70},    {"F2", 0x71},   {"Escape", 0x1B},
                                              {"Enter", 0x0D}, {"Up", 0x26},   {"Down", 0x28},
                                              {"Left", 0x25},  {"Right", 0x27}};
  for (const auto& [name, code] : keys) {
    CommandRun run = corv({"key", name});
    ASSERT_EQ(run.exit_code, 0) << name << ": " << run.error;
    std::string down = "keydown " + std::to_string(code);
    std::string up = "keyup " + std::to_string(code);
    EXPECT_TRUE(wait_for([&] { return peer_recorded(down) && peer_recorded(up); })) << name;
  }
  // Each press is in the device log under the name corv key uses.
  std::vector<std::string> lines = log_lines("key");
  ASSERT_EQ(lines.size(), std::size(keys));
  EXPECT_EQ(json_field(lines[0], "key"), "F1");
  EXPECT_EQ(json_field(lines[7], "key"), "Right");

  EXPECT_EQ(corv({"key", "F3"}).exit_code, 2);
}

// Each UTF-16 unit of the text is one WM_CHAR, in order; Cyrillic and a space included.
TEST_F(ScreenVerbsTest, TypedTextArrivesAsCharactersInOrder) {
  ASSERT_NE(start_peer(), 0);
  CommandRun run = corv({"type", "Ab Ё"});
  ASSERT_EQ(run.exit_code, 0) << run.error;
  const char* expected[] = {"char 65", "char 98", "char 32", "char 1025"};
  ASSERT_TRUE(wait_for([&] { return peer_recorded(expected[3]); }));
  std::vector<std::string> chars;
  for (const std::string& line : peer_record()) {
    if (line.rfind("char ", 0) == 0) chars.push_back(line);
  }
  EXPECT_EQ(chars, std::vector<std::string>(std::begin(expected), std::end(expected)));
  EXPECT_EQ(corv({"type", ""}).exit_code, 2);
  EXPECT_EQ(corv({"type"}).exit_code, 2);
}

TEST_F(ScreenVerbsTest, TapsArriveInClientCoordinates) {
  ASSERT_NE(start_peer(), 0);
  CommandRun run = corv({"tap", "30", "60"});
  ASSERT_EQ(run.exit_code, 0) << run.error;
  EXPECT_TRUE(wait_for([&] {
    return peer_recorded("down 30 " + std::to_string(60 - TitleHeight)) &&
           peer_recorded("up 30 " + std::to_string(60 - TitleHeight));
  }));
  EXPECT_EQ(corv({"tap", "30"}).exit_code, 2);
  EXPECT_EQ(corv({"tap", "x", "1"}).exit_code, 2);
}

TEST_F(ScreenVerbsTest, ShotWritesTheMainProgramsScreenAtItsSize) {
  // The peer plays the main program: its window's class is "Corvane".
  ASSERT_NE(start_peer({"Corvane"}), 0);
  std::filesystem::path shot = device_.folder() / "out.png";
  CommandRun run = corv({"shot", shot.string()});
  ASSERT_EQ(run.exit_code, 0) << run.error;
  Png png_file = read_png(shot);
  ASSERT_TRUE(png_file.read);
  EXPECT_EQ(png_file.width, 240u);
  EXPECT_EQ(png_file.height, 320u);
  ASSERT_EQ(png_file.bit_depth, 8);
  ASSERT_EQ(png_file.colour_type, PNG_COLOR_TYPE_RGB);
  // What the peer drew: red, a blue square at (5, 5) of its client area, below the title.
  EXPECT_EQ(png_file.at(10, TitleHeight + 10), RGB(0, 0, 255));
  EXPECT_EQ(png_file.at(20, TitleHeight + 10), RGB(200, 0, 0));
  EXPECT_EQ(png_file.at(120, 200), RGB(200, 0, 0));
  EXPECT_EQ(png_file.at(1, 1), RGB(16, 40, 96)) << "the title bar";
  EXPECT_EQ(png_file.at(1, 318), RGB(16, 40, 96)) << "the menu bar";
  // Nothing is left in the shots folder.
  std::error_code error;
  EXPECT_TRUE(std::filesystem::is_empty(device_.folder() / "run" / "shots", error));
}

TEST_F(ScreenVerbsTest, ShotsLeftBehindByAnEarlierCommandAreRemoved) {
  ASSERT_NE(start_peer({"Corvane"}), 0);
  std::filesystem::path shots = device_.folder() / "run" / "shots";
  std::filesystem::create_directories(shots);
  std::filesystem::path stale = shots / "shot-00000000deadbeef.png";
  write_host_file(stale, "a screen nobody took");
  std::filesystem::last_write_time(
      stale, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
  std::filesystem::path fresh = shots / "shot-00000000feedface.png";
  write_host_file(fresh, "a screen being taken away now");

  std::filesystem::path shot = device_.folder() / "out.png";
  CommandRun run = corv({"shot", shot.string()});
  ASSERT_EQ(run.exit_code, 0) << run.error;
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(fresh)) << "a shot of another command is left to it";
}

TEST_F(ScreenVerbsTest, ScreenResizesRunningProgramsAndTheNextShot) {
  ASSERT_NE(start_peer(), 0);
  CommandRun run = corv({"screen", "320x240"});
  ASSERT_EQ(run.exit_code, 0) << run.error;
  EXPECT_NE(run.out.find("1 running program"), std::string::npos) << run.out;
  const int client_height = 240 - 2 * TitleHeight;
  EXPECT_TRUE(wait_for([&] {
    return peer_recorded("size 320 " + std::to_string(client_height)) &&
           peer_recorded("setting 12290 client 320 " + std::to_string(client_height));
  })) << "WM_SIZE, then WM_SETTINGCHANGE with SETTINGCHANGE_RESET, landscape client";
  DeviceConfig config = device_config();
  EXPECT_EQ(config.screen_width, 320);
  EXPECT_EQ(config.screen_height, 240);

  std::filesystem::path shot = device_.folder() / "landscape.png";
  ASSERT_TRUE(wait_for([&] { return peer_record().back() == "painted"; }));
  ASSERT_EQ(corv({"shot", shot.string()}).exit_code, 0);
  Png png_file = read_png(shot);
  EXPECT_EQ(png_file.width, 320u);
  EXPECT_EQ(png_file.height, 240u);
  EXPECT_EQ(png_file.at(300, 120), RGB(200, 0, 0)) << "repainted at the new size";

  EXPECT_EQ(corv({"screen", "320by240"}).exit_code, 2);
  EXPECT_EQ(corv({"screen", "0x240"}).exit_code, 2);
}

TEST_F(ScreenVerbsTest, FlavourSetsTheOperatingSystemVersion) {
  struct Case {
    const char* argument;
    int exit_code;
    int os_major;
  };
  const Case cases[] = {{"4", 0, 4}, {"5", 0, 5}, {"6", 2, 5}, {"", 2, 5}};
  for (const Case& row : cases) {
    EXPECT_EQ(corv({"flavour", row.argument}).exit_code, row.exit_code) << row.argument;
    EXPECT_EQ(device_config().os_major_version, row.os_major) << row.argument;
  }
}

TEST_F(ScreenVerbsTest, VerbsWithoutAProgramSayThereIsNone) {
  CommandRun run = corv({"shot", (device_.folder() / "none.png").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.error.find("no program"), std::string::npos) << run.error;
  EXPECT_EQ(corv({"key", "F1"}).exit_code, 1);
  EXPECT_EQ(corv({"type", "a"}).exit_code, 1);
}

}  // namespace
}  // namespace corv::testing
