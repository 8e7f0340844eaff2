// A user picks the face colour through the screen alone: the general settings from the
// menu, the colour dialog from its button, red, OK. The face is red at once, stays red
// after Corvane is ended and started again, and the colour is in the registry.
#include <filesystem>

#include "e2e/on_screen_fixture.h"
#include "support/host_program.h"
#include "support/png_file.h"

namespace corv::testing {
namespace {

constexpr COLORREF Red = RGB(0xEC, 0x1B, 0x23);
constexpr COLORREF Yellow = RGB(255, 255, 0);
// The digits "07:00" are thousands of pixels; a stray pixel of either colour is not a face.
constexpr int FacePixels = 1000;

class ColourOnScreenTest : public OnScreenTest {
 protected:
  size_t lines(const std::string& event) { return lines_of(event, "Corvane").size(); }
  void wait_for_dialogs_opened(size_t count) {
    ASSERT_TRUE(wait_until([&] { return lines("dialog.open") >= count; }));
  }
  // How many pixels of the main program's screen have the colour.
  int pixels_of(COLORREF colour) {
    std::filesystem::path shot = device_.folder() / "face.png";
    EXPECT_EQ(corv({"shot", shot.string()}), 0);
    Png picture = read_png(shot);
    EXPECT_TRUE(picture.read && !picture.pixels.empty());
    int count = 0;
    for (uint32_t y = 0; y < picture.height; ++y) {
      for (uint32_t x = 0; x < picture.width; ++x) {
        if (picture.at(static_cast<int>(x), static_cast<int>(y)) == colour) ++count;
      }
    }
    std::filesystem::remove(shot);
    return count;
  }
};

TEST_F(ColourOnScreenTest, RedPickedOnScreenShowsAtOnceAndAfterARestart) {
  DWORD program = start(kMainProgram, nullptr);
  ASSERT_NE(program, 0u);
  ASSERT_NO_FATAL_FAILURE(wait_for_main_window_in_front());
  EXPECT_GT(pixels_of(Yellow), FacePixels);

  // "Общие Настройки", the menu's fifth command.
  keys({"F2", "Down", "Down", "Down", "Down", "Enter"});
  wait_for_dialogs_opened(1);
  // "Выберите Цвет" below the two switches and the minutes; the colour dialog opens with
  // the focus on its first button, red.
  keys({"Down", "Down", "Down", "Enter"});
  wait_for_dialogs_opened(2);
  key("Enter");
  EXPECT_EQ(wait_for_dialog_end(328), static_cast<int>(Red));
  key("F1");
  EXPECT_EQ(wait_for_dialog_end(133), 1);

  EXPECT_TRUE(wait_until([&] { return pixels_of(Red) > FacePixels; }));
  EXPECT_EQ(pixels_of(Yellow), 0);
  CommandRun stored =
      run_device_command({"reg", "get", "Software\\Marlstone\\Corvane", "Color"}, device_.folder());
  EXPECT_EQ(stored.out, std::to_string(Red) + "\n");

  // The user ends Corvane with the menu's last command and starts it again.
  size_t popups = lines("window.show");
  key("F2");
  ASSERT_TRUE(wait_until([&] { return lines("window.show") > popups; }));
  key("Up");
  corv({"key", "Enter"});
  ASSERT_EQ(wait_for_exit(program), 0);
  program = start(kMainProgram, nullptr);
  ASSERT_NE(program, 0u);
  ASSERT_NO_FATAL_FAILURE(wait_for_main_window_in_front());
  EXPECT_TRUE(wait_until([&] { return pixels_of(Red) > FacePixels; }));
  EXPECT_EQ(pixels_of(Yellow), 0);
}

}  // namespace
}  // namespace corv::testing
