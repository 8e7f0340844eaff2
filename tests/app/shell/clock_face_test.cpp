// The clock face on the headless screen: layout per screen class, which bitmap each cell
// shows for a time, tinting, and that a second draws only what changed.
#include "app/shell/clock_face.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/resources/bitmap_ids.h"
#include "app/resources/program_resources.h"
#include "app/shell/clock_fixture.h"
#include "app/shell/clock_layout.h"
#include "app/shell/mode_controls.h"
#include "app/shell/program_state.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "core/time_math.h"
#include "corv/resources.h"
#include "display/screen.h"

namespace {

using corv::testing::ClockWindowTest;
using corv::testing::resource_bitmap;
using corv::testing::ScreenCase;
using corv::testing::shows_bitmap;

constexpr ScreenCase Portrait{240, 320, 5};
// Same size as Portrait but with os_major 4: the layout table expects class 1 again, with the
// clock and the text base both 25 pixels lower (70 and 210 instead of 45 and 185).
constexpr ScreenCase PortraitOlder{240, 320, 4};
constexpr ScreenCase Small{176, 220, 5};
constexpr ScreenCase Landscape{320, 240, 5};
// As wide as it is high, and laid out exactly like Portrait: only a screen wider than it is high
// is expected to be class -1.
constexpr ScreenCase Square{240, 240, 5};

constexpr COLORREF Red = RGB(255, 0, 0);
// The key colour of the bitmaps: a pixel of exactly this value takes the chosen colour, and one
// that is off by 1 in a single channel does not.
constexpr COLORREF Yellow = RGB(255, 255, 0);

// Rectangles are compared as text, so that a failed EXPECT_EQ prints both sets of corners.
std::string describe(const RECT& rect) {
  return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" +
         std::to_string(rect.right) + "," + std::to_string(rect.bottom) + ")";
}

// Binds the checks to the live layout: the helpers read ScreenClass, ClockLayout and ClockFace at
// each call, so they are valid only between start() and stop() and follow a change of class
// without being told.
class ClockFaceTest : public ClockWindowTest {
 protected:
  // What a rectangle of the window shows, compared with a bitmap of the resources.
  std::string shows(const RECT& rect, WORD id) {
    HBITMAP bitmap = resource_bitmap(id);
    HDC window = GetDC(MainWindow);
    // An empty string means that the rectangle matches. The background is passed along because
    // black bitmap pixels let it show through, which is what shows_background relies on.
    std::string difference = shows_bitmap(window, rect, bitmap, ClockFace.Background);
    ReleaseDC(MainWindow, window);
    DeleteObject(bitmap);
    return difference;
  }
  // Only the background: every bitmap pixel taken as black.
  std::string shows_background(const RECT& rect) { return shows(rect, BitmapBlankSmall); }

  // Ten bitmap ids indexed by digit value, so digits()[6] is the 6 of the current class.
  const WORD* digits() const {
    return ScreenClass == 0    ? BitmapDigitsSmall
           : ScreenClass == -1 ? BitmapDigitsLandscape
                               : BitmapDigitsPortrait;
  }
  // Landscape has digits of its own but shares the portrait blank; only class 0 uses the small
  // one.
  WORD blank() const { return ScreenClass == 0 ? BitmapBlankSmall : BitmapBlankPortrait; }
  // The AM/PM strip's place.
  RECT strip() const {
    // On Portrait this gives x 10 + 21 = 31 to 231 and y 25 to 47. The digit cells begin at
    // ClockTop + 10, so the strip never overlaps them. On the small screen the rectangle runs from
    // 10 to 190, past the 176-pixel width.
    LONG x = ScreenClass == 1    ? ClockLayout.AreaLeft + 21
             : ScreenClass == -1 ? ClockLayout.AreaLeft + 34
                                 : ClockLayout.AreaLeft;
    LONG width = ScreenClass == 1 ? 200 : 180;
    return RECT{x, ClockLayout.ClockTop - 20, x + width, ClockLayout.ClockTop + 2};
  }
  // Not the AM/PM strip's rectangle: on Portrait it starts one pixel further left, at 30, and is
  // one row taller.
  RECT countdown_strip() const {
    LONG x = ClockLayout.AreaLeft + (ScreenClass == 1 ? 20 : 38);
    LONG width = ScreenClass == 1 ? 200 : 180;
    return RECT{x, ClockLayout.ClockTop - 20, x + width, ClockLayout.ClockTop + 3};
  }
  // The digit cells' bitmaps; -1 for the blank hour-tens cell.
  void expect_digits(const int (&expected)[4], const char* what) {
    // Maps the four positions of an expected time to cell indices. The colon sits between them in
    // the cell order and is left out, because its picture depends on the blink and not on the
    // time.
    const int cells[4] = {CellHourTens, CellHourUnits, CellMinuteTens, CellMinuteUnits};
    for (int index = 0; index < 4; ++index) {
      WORD id = expected[index] < 0 ? blank() : digits()[expected[index]];
      EXPECT_EQ(shows(ClockFace.Cells[cells[index]], id), "")
          << what << ", cell " << index << " should show " << expected[index] << " (class "
          << ScreenClass << ")";
    }
  }
};

// ---- Layout --------------------------------------------------------------------------------

TEST_F(ClockFaceTest, LayoutFollowsTheScreenClass) {
  struct Row {
    ScreenCase screen;
    LONG screen_class, area_width, area_left, clock_top, text_base, digit_width, digit_height, gap,
        margin;
    // Each x follows from the other columns. Portrait: area 10 + margin 10 = 20, then 40 + gap 10
    // = 70, then 40 = 110 for the colon, its 20 = 130, then 40 + 10 = 180. The last digit ends at
    // 220, one margin before the area's right edge at 230.
    LONG cell_x[5];  // hour tens, hour units, colon, minute tens, minute units
  };
  const Row rows[] = {
      {Portrait, 1, 220, 10, 45, 185, 40, 110, 10, 10, {20, 70, 110, 130, 180}},
      {PortraitOlder, 1, 220, 10, 70, 210, 40, 110, 10, 10, {20, 70, 110, 130, 180}},
      {Square, 1, 220, 10, 45, 185, 40, 110, 10, 10, {20, 70, 110, 130, 180}},
      {Small, 0, 156, 10, 35, 110, 29, 60, 5, 5, {15, 49, 78, 98, 132}},
      {Landscape, -1, 240, 40, 30, 120, 45, 70, 10, 10, {50, 105, 150, 170, 225}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.screen.width) + "x" + std::to_string(row.screen.height) +
                 " os " + std::to_string(row.screen.os_major));
    start(row.screen, "2026-12-22T07:05:30.000");
    RECT client{};
    GetClientRect(MainWindow, &client);
    EXPECT_EQ(ScreenClass, row.screen_class);
    EXPECT_EQ(ClockLayout.AreaWidth, row.area_width);
    EXPECT_EQ(ClockLayout.AreaLeft, row.area_left);
    EXPECT_EQ(ClockLayout.ClockTop, row.clock_top);
    EXPECT_EQ(ClockLayout.TextBase, row.text_base);
    EXPECT_EQ(ClockLayout.DigitWidth, row.digit_width);
    EXPECT_EQ(ClockLayout.DigitHeight, row.digit_height);
    EXPECT_EQ(ClockLayout.DigitGap, row.gap);
    EXPECT_EQ(ClockLayout.CellMargin, row.margin);
    EXPECT_EQ(ClockLayout.ClientWidth, client.right);
    EXPECT_EQ(ClockLayout.ClientHeight, client.bottom);
    for (int cell = 0; cell < CellCount; ++cell) {
      const RECT& rect = ClockFace.Cells[cell];
      // The colon is 20 wide in every class; only the digits scale with the screen.
      LONG width = cell == CellColon ? 20 : row.digit_width;
      // The cells start 10 below ClockTop in every class, even on the small screen, where the side
      // margin is 5.
      EXPECT_EQ(describe(rect),
                describe(RECT{row.cell_x[cell], row.clock_top + 10, row.cell_x[cell] + width,
                              row.clock_top + 10 + row.digit_height}))
          << "cell " << cell;
    }
    stop();
  }
}

// ---- What the cells show ------------------------------------------------------------------------

TEST_F(ClockFaceTest, DigitsAndStripFollowTheClock) {
  struct Row {
    const char* time;
    bool twenty_four;
    int digits[4];  // -1: the blank hour-tens cell
    int strip;      // -1 none, 0 AM, 1 PM
  };
  // The 12-hour rows cover both twelves: 00:30 is 12:30 AM and 12:00 is 12:00 PM. Below ten, a
  // 12-hour clock blanks the hour tens, while a 24-hour clock shows the 0 and no strip.
  const Row rows[] = {
      {"2026-12-22T07:05:00.000", true, {0, 7, 0, 5}, -1},
      {"2026-12-22T07:05:00.000", false, {-1, 7, 0, 5}, 0},
      {"2026-12-22T00:30:00.000", false, {1, 2, 3, 0}, 0},
      {"2026-12-22T12:00:00.000", false, {1, 2, 0, 0}, 1},
      {"2026-12-22T13:45:00.000", false, {-1, 1, 4, 5}, 1},
      {"2026-12-22T23:59:00.000", true, {2, 3, 5, 9}, -1},
  };
  for (const ScreenCase& screen : {Portrait, Small, Landscape}) {
    start(screen, rows[0].time);
    // The small screen takes the landscape strips, which is why the test is for class 1 and not
    // for class -1.
    const WORD am = ScreenClass == 1 ? BitmapAmPortrait : BitmapAmLandscape;
    const WORD pm = ScreenClass == 1 ? BitmapPmPortrait : BitmapPmLandscape;
    for (const Row& row : rows) {
      std::string what = std::string(row.time) + (row.twenty_four ? " 24-hour" : " 12-hour");
      set_time(row.time);
      Settings._24HourTime = row.twenty_four ? TRUE : FALSE;
      repaint();
      expect_digits(row.digits, what.c_str());
      const RECT am_pm = strip();
      if (row.strip < 0) {
        EXPECT_EQ(shows_background(am_pm), "") << what << ": no AM/PM strip";
      } else {
        EXPECT_EQ(shows(am_pm, row.strip == 1 ? pm : am), "")
            << what << " (class " << ScreenClass << ")";
      }
    }
    stop();
  }
}

TEST_F(ClockFaceTest, CountdownShowsHoursAndMinutesLeft) {
  struct Row {
    const char* what;
    LONGLONG seconds_left;
    int digits[4];
  };
  // The time left is cut down to whole minutes, not rounded: 5420 s is 1 h 30 min 20 s and shows
  // 01:30, and 30 s shows 00:00. A finish in the past shows zeros, however long ago it was.
  const Row rows[] = {
      {"1 hour 30 minutes 20 seconds", 5420, {0, 1, 3, 0}},
      {"30 seconds", 30, {0, 0, 0, 0}},
      {"a finish ten minutes past", -600, {0, 0, 0, 0}},
      {"a finish two days past", -2 * 86400, {0, 0, 0, 0}},
      {"23 hours 59 minutes", 23 * 3600 + 59 * 60 + 10, {2, 3, 5, 9}},
  };
  start(Portrait, "2026-12-22T07:05:30.000");
  Settings._24HourTime = FALSE;  // the countdown's hour tens shows 0 even on a 12-hour clock
  // The controls belong to the mode, so they are destroyed while OperatingMode still names the old
  // one and created once it names the new one.
  DestroyModeControls();
  OperatingMode = ModeCountdown;
  CreateModeControls();
  // CountdownFinish is in local time: it is built from GetLocalTime with no time zone conversion.
  // A negative seconds_left puts it before now.
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FILETIME now_units{};
  SystemTimeToFileTime(&now, &now_units);
  for (const Row& row : rows) {
    Settings.CountdownFinish =
        FileTimeFromUnits(FileTimeUnits(now_units) + row.seconds_left * UnitsPerSecond);
    repaint();
    expect_digits(row.digits, row.what);
    EXPECT_EQ(shows(countdown_strip(), BitmapCountdownPortrait), "")
        << row.what << ": the COUNTDOWN strip";
  }
}

// A change of the zone during a countdown leaves the minutes that are left as they were.
TEST_F(ClockFaceTest, ACountdownKeepsWhatIsLeftAcrossAZoneChange) {
  device_.set_property("time_zone", "Europe/Moscow");
  start(Portrait, "2026-12-22T07:05:30.000");
  Settings.CountdownTime = 90;
  ASSERT_TRUE(ScheduleCountdown(MainWindow));
  DestroyModeControls();
  OperatingMode = ModeCountdown;
  CreateModeControls();
  repaint();
  expect_digits({0, 1, 3, 0}, "in Moscow");
  // Tokyo is six hours ahead: the same moment is 13:05:30 there.
  device_.set_property("time_zone", "Asia/Tokyo");
  set_time("2026-12-22T13:05:30.000");
  repaint();
  expect_digits({0, 1, 3, 0}, "in Tokyo");
  ClearCountdown();
}

// ---- Tinting
// -------------------------------------------------------------------------------------

// A 24-bit BMP, bottom-up, from rows of COLORREF values.
std::vector<BYTE> make_bmp(int width, int height, COLORREF (*colour_at)(int x, int y)) {
  // BMP rows are padded to a multiple of 4 bytes: 29 pixels are 87 bytes, and (87 + 3) & ~3 = 88.
  const int stride = (width * 3 + 3) & ~3;
  // 54 is the 14-byte file header plus the 40-byte info header. Fields not set below stay 0, which
  // for the compression field means uncompressed.
  std::vector<BYTE> file(54 + stride * height, 0);
  // Copies bytes because fields such as the one at offset 2 are not aligned for a 32-bit store.
  auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&file[at], &value, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < height; ++y) {
    // The positive height in the header means bottom-up, so image row 0 goes last in the file.
    // Within a row the bytes are blue, green, red.
    BYTE* row = &file[54 + static_cast<size_t>(height - 1 - y) * stride];
    for (int x = 0; x < width; ++x) {
      COLORREF colour = colour_at(x, y);
      row[x * 3] = GetBValue(colour);
      row[x * 3 + 1] = GetGValue(colour);
      row[x * 3 + 2] = GetRValue(colour);
    }
  }
  return file;
}

// 29 pixels wide: rows of 87 bytes padded to 88. Every pixel is pure yellow except a
// near-yellow one and a black one, which keep their colours.
COLORREF TintCase(int x, int y) {
  if (x == 3 && y == 1) return RGB(255, 255, 1);
  // The last pixel before the pad byte, in the bottom row, which comes first in the file: a tint
  // loop that steps by 87 instead of 88 gets out of line with it.
  if (x == 28 && y == 5) return RGB(0, 0, 0);
  return Yellow;
}

// Runs without a window, so it registers a one-bitmap resource table and makes the tint surface
// itself. Both are process-wide and have to be put back at the end for the tests that follow.
TEST(LoadTintedBitmap, EveryYellowPixelOfEveryPaddedRowTakesTheColour) {
  constexpr int Width = 29;
  constexpr int Height = 6;
  // Static, like the two tables below, so that the registered pointers stay valid even when an
  // ASSERT leaves the test early.
  static const std::vector<BYTE> file = make_bmp(Width, Height, TintCase);
  static const BitmapResource bitmaps[] = {
      {900, file.data(), static_cast<DWORD>(file.size()), nullptr}};
  static const ResourceTable table = {nullptr, 0, bitmaps, 1};
  RegisterResources(&table);
  ClockFace.TintSurface = CreateCompatibleDC(nullptr);

  // Three different bytes, so that swapped colour channels would show.
  const COLORREF colour = RGB(0x12, 0x34, 0x56);
  HBITMAP tinted = LoadTintedBitmap(nullptr, 900, colour);
  ASSERT_NE(tinted, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectW(tinted, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, Width);
  EXPECT_EQ(info.bmHeight, Height);
  EXPECT_EQ(info.bmBitsPixel, 24);
  ASSERT_EQ(info.bmWidthBytes, 88);
  ASSERT_NE(info.bmBits, nullptr);
  // Row 0 in memory is taken as the top row of the image, although the file stores it last.
  const BYTE* rows = static_cast<const BYTE*>(info.bmBits);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      const BYTE* pixel = rows + y * info.bmWidthBytes + x * 3;
      const COLORREF shown = RGB(pixel[2], pixel[1], pixel[0]);
      const COLORREF source = TintCase(x, y);
      EXPECT_EQ(shown, source == Yellow ? colour : source) << "pixel (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(LoadTintedBitmap(nullptr, 901, colour), nullptr) << "a missing bitmap";

  DeleteObject(tinted);
  DeleteDC(ClockFace.TintSurface);
  ClockFace.TintSurface = nullptr;
  // Puts the program's own table back in place of the test's.
  RegisterProgramResources();
}

// Pure red as a platform colour: red in the low byte.
TEST_F(ClockFaceTest, ColourTintsTheDigitsButNotTheSilencedIcon) {
  for (const ScreenCase& screen : {Portrait, Small}) {
    start(screen, "2026-12-22T18:48:00.000");
    Settings.Color = 255;
    Settings.Silenced = TRUE;
    Settings._24HourTime = FALSE;
    // The face was loaded by start() before the colour was set. The tint is applied when a bitmap
    // is loaded, so a repaint alone would still show the old colour.
    FreeClockFace();
    LoadClockFace(nullptr);
    repaint();

    // Every lit pixel of the cells and the strip is red; the rest is the background.
    int red = 0;
    std::vector<RECT> areas(ClockFace.Cells, ClockFace.Cells + CellCount);
    areas.push_back(strip());
    HDC window = GetDC(MainWindow);
    for (const RECT& area : areas) {
      for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) {
          // The icon's 16 by 16 square. On the small face it covers x 12 to 28 and y 25 to 41,
          // inside the strip that starts at 10; on Portrait the strip starts at 31, to the right
          // of the icon.
          if (ScreenClass == 0 && x >= ClockLayout.AreaLeft + 2 && x < ClockLayout.AreaLeft + 18 &&
              y >= ClockLayout.ClockTop - 10 && y < ClockLayout.ClockTop + 6) {
            continue;  // the small face's icon sits on its strip
          }
          COLORREF shown = GetPixel(window, x, y);
          // Only the strip's rectangle starts above ClockTop, so the grey is accepted there and
          // not in a digit cell.
          if (area.top < ClockLayout.ClockTop && shown == RGB(0x40, 0x40, 0x40)) {
            continue;  // the strip's label that does not apply keeps its dim grey
          }
          if (shown == Red) {
            ++red;
          } else {
            ASSERT_EQ(shown, GetPixel(ClockFace.Background, x, y))
                << "at (" << x << ", " << y << ") class " << ScreenClass;
          }
        }
      }
    }
    ReleaseDC(MainWindow, window);
    // Without this count a face that drew nothing would pass the loop above, since every pixel
    // would equal the background.
    EXPECT_GT(red, 500) << "the digits 6:48 PM are drawn in red";

    // The icon keeps its own colours, over the strip too on the small face.
    const LONG icon_x = ClockLayout.AreaLeft + 2;
    const LONG icon_y = ScreenClass == 0 ? ClockLayout.ClockTop - 10 : ClockLayout.ClockTop - 20;
    EXPECT_EQ(shows(RECT{icon_x, icon_y, icon_x + 16, icon_y + 16},
                    ScreenClass == 0 ? BitmapSilencedIconSmall : BitmapSilencedIcon),
              "")
        << "class " << ScreenClass;
    stop();
  }
}

// ---- Drawing only what changed
// -------------------------------------------------------------------

TEST_F(ClockFaceTest, ASecondThatOnlyBlinksDrawsOnlyTheColon) {
  for (const ScreenCase& screen : {Portrait, Landscape, Small}) {
    start(screen, "2026-12-22T07:05:30.000");
    SCOPED_TRACE("class " + std::to_string(ScreenClass));
    ASSERT_NE(picture(), nullptr);
    auto colon = [](bool lit) {
      if (ScreenClass == 0) return lit ? BitmapColonLitSmall : BitmapColonDarkSmall;
      if (ScreenClass == -1) return lit ? BitmapColonLitLandscape : BitmapColonDarkLandscape;
      return lit ? BitmapColonLitPortrait : BitmapColonDarkPortrait;
    };
    repaint();
    EXPECT_EQ(shows(ClockFace.Cells[CellColon], colon(true)), "") << "a paint starts lit";

    // The display takes the picture's damage when the loop runs out of messages, so each
    // second is looked at before that. Once the cell shows a whole colon, a second draws
    // only where the lit and dark pictures differ (the dots), and the whole cell still
    // shows the right picture exactly. The lit and dark pictures of the portrait and
    // small faces are not even of one size.
    const RECT& cell = ClockFace.Cells[CellColon];
    for (int second = 0; second < 4; ++second) {
      SCOPED_TRACE("second " + std::to_string(second));
      picture()->take_damage();
      UpdateClockFace();
      const std::vector<RECT> damage = picture()->take_damage();
      ASSERT_FALSE(damage.empty());
      LONG area = 0;
      for (const RECT& rect : damage) {
        EXPECT_TRUE(rect.left >= cell.left && rect.top >= cell.top && rect.right <= cell.right &&
                    rect.bottom <= cell.bottom)
            << describe(rect) << " outside the colon " << describe(cell);
        area += (rect.right - rect.left) * (rect.bottom - rect.top);
      }
      EXPECT_LT(area, (cell.right - cell.left) * (cell.bottom - cell.top) / 2);
      EXPECT_EQ(shows(cell, colon(second % 2 == 1)), "");
    }

    // A new minute draws the minute units too, and nothing else.
    set_time("2026-12-22T07:06:00.000");
    picture()->take_damage();
    UpdateClockFace();
    const RECT bounds = picture()->damage().bounds();
    EXPECT_GE(bounds.left, cell.left);
    EXPECT_LT(bounds.left, cell.right);
    EXPECT_EQ(bounds.right, ClockFace.Cells[CellMinuteUnits].right);
    EXPECT_GE(bounds.top, cell.top);
    EXPECT_LE(bounds.bottom, cell.bottom);
    EXPECT_EQ(shows(ClockFace.Cells[CellMinuteUnits], digits()[6]), "");
    EXPECT_EQ(shows(cell, colon(false)), "");
    stop();
  }
}

// Rotating the screen to landscape rebuilds the face with the landscape bitmaps and
// makes the text lines again; a resize within the class leaves everything as it is.
TEST_F(ClockFaceTest, RotationRebuildsTheFaceForTheNewClass) {
  start(Portrait, "2026-12-22T07:05:30.000");
  Settings._24HourTime = TRUE;
  HWND date_line = DateLine;
  // The device's reported size is changed before the screen itself, so that code asking for either
  // finds the new one once pump() delivers the messages.
  device_.set_property("screen_width", "240");
  device_.set_property("screen_height", "300");
  corv::display::resize_screen(240, 300);
  pump();
  EXPECT_EQ(ScreenClass, 1);
  EXPECT_EQ(DateLine, date_line) << "the same class keeps its lines";

  device_.set_property("screen_width", "320");
  device_.set_property("screen_height", "240");
  corv::display::resize_screen(320, 240);
  pump();
  EXPECT_EQ(ScreenClass, -1);
  EXPECT_EQ(ClockLayout.AreaLeft, 40);
  ASSERT_NE(DateLine, nullptr);
  RECT line{};
  GetWindowRect(DateLine, &line);
  RECT client_origin{};
  // GetWindowRect gives screen coordinates; taking off the main window's left edge makes the 40
  // comparable with AreaLeft.
  GetWindowRect(MainWindow, &client_origin);
  EXPECT_EQ(line.left - client_origin.left, 40) << "the date line moved to the landscape area";
  expect_digits({0, 7, 0, 5}, "after the rotation");
}

// A resize within the class that changes the width centres the face in the new width
// again, there and back; one that changes only the height keeps the lines.
TEST_F(ClockFaceTest, AWiderScreenOfTheSameClassCentresTheFaceAgain) {
  start(Portrait, "2026-12-22T07:05:30.000");
  Settings._24HourTime = TRUE;
  auto line_left = [] {
    RECT line{};
    RECT window{};
    GetWindowRect(DateLine, &line);
    GetWindowRect(MainWindow, &window);
    return line.left - window.left;
  };
  struct Step {
    int width;
    int height;
    LONG area_left;
  };
  for (const Step& step : {Step{480, 640, 130}, Step{240, 320, 10}}) {
    SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
    device_.set_property("screen_width", std::to_string(step.width));
    device_.set_property("screen_height", std::to_string(step.height));
    corv::display::resize_screen(step.width, step.height);
    pump();
    EXPECT_EQ(ScreenClass, 1);
    EXPECT_EQ(ClockLayout.AreaLeft, step.area_left);
    ASSERT_NE(DateLine, nullptr);
    EXPECT_EQ(line_left(), step.area_left);
    expect_digits({0, 7, 0, 5}, "after the resize");
  }

  HWND date_line = DateLine;
  const LONG height = ClockLayout.ClientHeight;
  device_.set_property("screen_height", "300");
  corv::display::resize_screen(240, 300);
  pump();
  EXPECT_EQ(DateLine, date_line) << "a new height keeps the lines";
  EXPECT_EQ(ClockLayout.ClientHeight, height - 20) << "the black below the face follows it";
}

// Follows the two flags through the round trip: WM_HIBERNATE, the Windows CE low-memory message,
// clears ClockFaceLoaded and sets ReloadOnActivate, and the next activation reverses both.
TEST_F(ClockFaceTest, LowMemoryFreesTheFaceAndActivationBringsItBack) {
  start(Portrait, "2026-12-22T07:05:30.000");
  SendMessageW(MainWindow, WM_HIBERNATE, 0, 0);
  EXPECT_FALSE(ClockFaceLoaded);
  EXPECT_TRUE(ReloadOnActivate);
  UpdateClockFace();  // a tick meanwhile draws nothing and does not fail
  SendMessageW(MainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_TRUE(ClockFaceLoaded);
  EXPECT_FALSE(ReloadOnActivate);
  Settings._24HourTime = TRUE;
  repaint();
  expect_digits({0, 7, 0, 5}, "after reloading");
}

}  // namespace
