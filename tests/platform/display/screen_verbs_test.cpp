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

namespace corv::testing {
namespace {

// The client area starts this many rows below the top of the screen, so screen y 60 is client y
// 34. The menu bar at the bottom is as high, which is why a landscape client is 240 - 2 * 26 = 188
// high.
constexpr int TitleHeight = 26;

// The header fields can be filled while pixels stays empty, because rows are decoded for 8-bit RGB
// up to 4096 by 4096 and for nothing else. Check read, bit_depth and colour_type before calling
// at().
struct Png {
  bool read = false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  std::vector<uint8_t> pixels;  // RGB rows

  // Nothing checks the range here, so x and y must lie inside the picture. In a picture 240 wide,
  // at(10, 36) reads the three bytes from (36 * 240 + 10) * 3 = 25950.
  COLORREF at(int x, int y) const {
    const uint8_t* pixel = pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
    return RGB(pixel[0], pixel[1], pixel[2]);
  }
};

// libpng leaves by longjmp: nothing with a destructor lives in read_png_rows.
bool read_png_rows(FILE* file, Png& png_file, std::vector<png_bytep>& rows) {
  // With no error handlers given, libpng reports an error by jumping to the setjmp below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // This branch is entered when a struct could not be made, and again when any later libpng call
  // fails and jumps back. A null png leaves info null too, so the test stops before png_jmpbuf
  // would touch it.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_file.width = png_get_image_width(png, info);
  png_file.height = png_get_image_height(png, info);
  png_file.bit_depth = png_get_bit_depth(png, info);
  png_file.colour_type = png_get_color_type(png, info);
  // No conversion is requested from libpng, so three bytes a pixel fit its rows in this format
  // alone. Other pictures still return true, with their header fields set and no pixels. The size
  // limit keeps the buffer to at most 4096 * 4096 * 3 bytes.
  if (png_file.bit_depth == 8 && png_file.colour_type == PNG_COLOR_TYPE_RGB &&
      png_file.width <= 4096 && png_file.height <= 4096) {
    // The buffer gets its full size before the row pointers are taken, since a later resize could
    // move it and leave them dangling.
    png_file.pixels.resize(static_cast<size_t>(png_file.width) * png_file.height * 3);
    rows.resize(png_file.height);
    for (png_uint_32 y = 0; y < png_file.height; ++y) {
      rows[y] = png_file.pixels.data() + static_cast<size_t>(y) * png_file.width * 3;
    }
    // Reading the whole image at once needs all row pointers in place, and it also copes with
    // interlaced files.
    png_read_image(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

Png read_png(const std::filesystem::path& path) {
  Png png_file;
  // The file is closed on both ways out after a successful open; a null pointer never reaches
  // fclose.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (file == nullptr) return png_file;
  // The row pointers belong to this function, so they are freed normally even when libpng jumps
  // out of a read halfway.
  std::vector<png_bytep> rows;
  png_file.read = read_png_rows(file.get(), png_file, rows);
  return png_file;
}

class ScreenVerbsTest : public DisplayTest {};

TEST_F(ScreenVerbsTest, KeysReachTheProgramInFrontAsTyped) {
  ASSERT_NE(start_peer(), 0);
  // The codes are all different, so a line recorded for an earlier key cannot satisfy the wait for
  // a later one.
  const std::pair<const char*, int> keys[] = {{"F1", 0x70},    {"F2", 0x71},   {"Escape", 0x1B},
                                              {"Enter", 0x0D}, {"Up", 0x26},   {"Down", 0x28},
                                              {"Left", 0x25},  {"Right", 0x27}};
  for (const auto& [name, code] : keys) {
    CommandRun run = corv({"key", name});
    ASSERT_EQ(run.exit_code, 0) << name << ": " << run.error;
    // The peer writes codes in decimal: F1 is 0x70, so the lines looked for are "keydown 112" and
    // "keyup 112".
    std::string down = "keydown " + std::to_string(code);
    std::string up = "keyup " + std::to_string(code);
    EXPECT_TRUE(wait_for([&] { return peer_recorded(down) && peer_recorded(up); })) << name;
  }
  // Each press is in the device log under the name corv key uses.
  std::vector<std::string> lines = log_lines("key");
  // A press and its release make one log line together. The count must hold before lines[7] is
  // read.
  ASSERT_EQ(lines.size(), std::size(keys));
  EXPECT_EQ(json_field(lines[0], "key"), "F1");
  EXPECT_EQ(json_field(lines[7], "key"), "Right");

  // The peer is still running, so exit code 2 is about the unknown key name; a missing program
  // would give 1.
  EXPECT_EQ(corv({"key", "F3"}).exit_code, 2);
}

// Each UTF-16 unit of the text is one WM_CHAR, in order; Cyrillic and a space included.
TEST_F(ScreenVerbsTest, TypedTextArrivesAsCharactersInOrder) {
  ASSERT_NE(start_peer(), 0);
  CommandRun run = corv({"type", "Ab Ё"});
  ASSERT_EQ(run.exit_code, 0) << run.error;
  // The last letter is U+0401, which is 1025 and a single UTF-16 unit.
  const char* expected[] = {"char 65", "char 98", "char 32", "char 1025"};
  // Characters arrive in order, so once the last one is recorded the earlier ones can be compared
  // without waiting.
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
    // The tap is given in screen coordinates and the peer records client ones: 60 - 26 makes "down
    // 30 34".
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
  // These two checks must stop the test, because at() would read an empty buffer for any other
  // format.
  ASSERT_EQ(png_file.bit_depth, 8);
  ASSERT_EQ(png_file.colour_type, PNG_COLOR_TYPE_RGB);
  // What the peer drew: red, a blue square at (5, 5) of its client area, below the title.
  EXPECT_EQ(png_file.at(10, TitleHeight + 10), RGB(0, 0, 255));
  // Ten pixels further right on the same row is already outside the square, so this pins its right
  // edge between the two points.
  EXPECT_EQ(png_file.at(20, TitleHeight + 10), RGB(200, 0, 0));
  EXPECT_EQ(png_file.at(120, 200), RGB(200, 0, 0));
  EXPECT_EQ(png_file.at(1, 1), RGB(16, 40, 96)) << "the title bar";
  EXPECT_EQ(png_file.at(1, 318), RGB(16, 40, 96)) << "the menu bar";
  // Nothing is left in the shots folder.
  std::error_code error;
  // With an error code this call does not throw, but it returns false for a missing folder, so the
  // folder has to exist and be empty.
  EXPECT_TRUE(std::filesystem::is_empty(device_.folder() / "run" / "shots", error));
}

TEST_F(ScreenVerbsTest, ShotsLeftBehindByAnEarlierCommandAreRemoved) {
  ASSERT_NE(start_peer({"Corvane"}), 0);
  std::filesystem::path shots = device_.folder() / "run" / "shots";
  std::filesystem::create_directories(shots);
  std::filesystem::path stale = shots / "shot-00000000deadbeef.png";
  write_host_file(stale, "a screen nobody took");
  // Both planted files have the same form of name and differ in age: the command must judge by
  // modification time. Five minutes is old enough to be removed, and a file just written is not.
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
  // The title and the menu bar both come off the height, so the peer should record "size 320 188".
  const int client_height = 240 - 2 * TitleHeight;
  EXPECT_TRUE(wait_for([&] {
    return peer_recorded("size 320 " + std::to_string(client_height)) &&
           peer_recorded("setting 12290 client 320 " + std::to_string(client_height));
  })) << "WM_SIZE, then WM_SETTINGCHANGE with SETTINGCHANGE_RESET, landscape client";
  DeviceConfig config = device_config();
  EXPECT_EQ(config.screen_width, 320);
  EXPECT_EQ(config.screen_height, 240);

  std::filesystem::path shot = device_.folder() / "landscape.png";
  // The resize lines come before the repaint. Waiting until "painted" is the last line keeps the
  // shot from catching the screen before the peer has redrawn it.
  ASSERT_TRUE(wait_for([&] { return peer_record().back() == "painted"; }));
  ASSERT_EQ(corv({"shot", shot.string()}).exit_code, 0);
  Png png_file = read_png(shot);
  EXPECT_EQ(png_file.width, 320u);
  EXPECT_EQ(png_file.height, 240u);
  // Column 300 did not exist on the 240 wide screen, so red there can come only from a repaint at
  // the new size.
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
  // The rows share one device and depend on their order: a refused argument must leave the version
  // as it was, so the last two still expect the 5 set by the second.
  const Case cases[] = {{"4", 0, 4}, {"5", 0, 5}, {"6", 2, 5}, {"", 2, 5}};
  for (const Case& row : cases) {
    EXPECT_EQ(corv({"flavour", row.argument}).exit_code, row.exit_code) << row.argument;
    EXPECT_EQ(device_config().os_major_version, row.os_major) << row.argument;
  }
}

TEST_F(ScreenVerbsTest, VerbsWithoutAProgramSayThereIsNone) {
  // No peer is started here. Well-formed commands without a target exit with 1, which keeps them
  // apart from wrong arguments, which exit with 2.
  CommandRun run = corv({"shot", (device_.folder() / "none.png").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.error.find("no program"), std::string::npos) << run.error;
  EXPECT_EQ(corv({"key", "F1"}).exit_code, 1);
  EXPECT_EQ(corv({"type", "a"}).exit_code, 1);
}

}  // namespace
}  // namespace corv::testing
