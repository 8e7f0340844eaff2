// The lines under the clock: next alarm, date, internet time, the sleep texts, and the
// shortening of texts to fit a control.
#include "app/shell/status_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "app/shell/clock_face.h"
#include "app/shell/clock_fixture.h"
#include "app/shell/fit_text.h"
#include "app/shell/mode_controls.h"
#include "app/shell/program_state.h"
#include "app/sound/sleep_state.h"
#include "core/alarm_store.h"
#include "core/settings_store.h"
#include "core/time_math.h"
#include "corv/locale_info.h"
#include "corv/text.h"

namespace {

using corv::testing::ClockWindowTest;
using corv::testing::ScreenCase;

constexpr ScreenCase Portrait{240, 320, 5};

std::u16string text_of(HWND control) {
  WCHAR text[512] = {};
  // The count includes the terminating zero, so a text longer than 511 characters comes back cut.
  GetWindowTextW(control, text, 512);
  return text;
}

std::string utf8(const std::u16string& text) {
  char bytes[1024] = {};
  // Length -1 converts the terminating zero too, which lets the buffer be returned as a C string.
  // A Cyrillic letter takes two of the 1024 bytes.
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
  return bytes;
}

class StatusTextsTest : public ClockWindowTest {
 protected:
  // Only the device properties are set here. Each test calls start itself, with its own clock, so
  // the window comes up with the zone and locale already in place.
  void SetUp() override {
    device_.set_property("time_zone", "UTC");
    device_.set_property("locale", "ru-RU");
  }
  // The old controls are destroyed while OperatingMode still holds the old mode, and the new ones
  // are created once it holds the new mode. Settings changed before the call take effect in the
  // controls created here.
  void enter_mode(LONG mode) {
    DestroyModeControls();
    OperatingMode = mode;
    CreateModeControls();
  }
  // The pinned local time as a count of FILETIME units, so that a number of seconds times
  // UnitsPerSecond can be added to it.
  LONGLONG now_units() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME units{};
    SystemTimeToFileTime(&now, &units);
    return FileTimeUnits(units);
  }
  // The platform's own short time, as the line shows it.
  std::u16string time_text(int hour, int minute) {
    // The fields run year, month, weekday, day, so the 0 is the weekday; formatting a time does
    // not use it.
    SYSTEMTIME time{2026, 12, 0, 22, static_cast<WORD>(hour), static_cast<WORD>(minute), 0, 0};
    WCHAR text[64] = {};
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, text, 64);
    return text;
  }
};

// The clock stands at Tuesday 22 December 2026, 07:05:30.
TEST_F(StatusTextsTest, NextAlarmLineNamesTheNextAlarm) {
  // index counts from 0 while the default name counts from 1, so index 3 is shown as "Alarm 4". A
  // name keeps at most ten characters before the dots. The day depends on the clock: 08:15 is
  // still ahead of 07:05 and is today, while 06:30 has passed and falls on Wednesday.
  struct Row {
    const char* what;
    int index;  // -1: no alarm on
    const char16_t* name;
    int hour, minute;
    std::u16string expected_name;
    std::u16string expected_day;
  };
  const Row rows[] = {
      {"no alarm on", -1, u"", 0, 0, u"", u""},
      {"an empty name", 3, u"", 8, 15, u"Alarm 4", u"Сегодня"},
      {"the unnamed name", 3, u"БезИмени", 8, 15, u"Alarm 4", u"Сегодня"},
      {"ten characters", 0, u"Подъём1234", 9, 0, u"Подъём1234", u"Сегодня"},
      {"eleven characters", 0, u"Подъём12345", 9, 0, u"Подъём1234...", u"Сегодня"},
      {"tomorrow", 9, u"Работа", 6, 30, u"Работа", u"ср"},
  };
  start(Portrait, "2026-12-22T07:05:30.000");
  for (const Row& row : rows) {
    // Without the reset, an alarm from the row before would stay on and could be the next one
    // instead.
    ResetAlarms();
    if (row.index >= 0) {
      Alarm& alarm = AlarmTable[row.index];
      alarm.AlarmOn = TRUE;
      alarm.AThour = row.hour;
      alarm.ATmin = row.minute;
      alarm.Days = EveryDay;
      lstrcpynW(alarm.AlarmName, row.name, AlarmNameCapacity);
    }
    UpdateNextAlarmLine();
    std::u16string expected = row.index < 0
                                  ? std::u16string(u"Нет сигналов")
                                  : row.expected_name + u" (" + time_text(row.hour, row.minute) +
                                        u" " + row.expected_day + u")";
    EXPECT_EQ(utf8(text_of(NextAlarmLine)), utf8(expected)) << row.what;
  }
}

TEST_F(StatusTextsTest, DateLineUsesTheLocaleNames) {
  start(Portrait, "2026-12-22T07:05:30.000");
  EXPECT_EQ(utf8(text_of(DateLine)), "вторник, дек. 22") << "the first tick after start-up";
  struct Row {
    int day_of_week, month, day;
    const char* expected;
  };
  // Weekday and month count from 0, with Sunday and January first, while the day is shown as
  // given: {1, 4, 11} is Monday, May 11. The month name "май" is already short and carries no dot.
  const Row rows[] = {
      {0, 0, 4, "воскресенье, янв. 4"},
      {1, 4, 11, "понедельник, май 11"},
      {6, 11, 31, "суббота, дек. 31"},
  };
  for (const Row& row : rows) {
    UpdateDateLine(row.day_of_week, row.month, row.day);
    EXPECT_EQ(utf8(text_of(DateLine)), row.expected);
  }
}

TEST_F(StatusTextsTest, InternetTimeCountsFromMidnightOfUtcPlusOne) {
  struct Row {
    const char* universal;
    int beats;
    const char* shown;
  };
  // A day has 1000 beats of 86.4 seconds, counted from midnight at UTC+1, and the fraction is
  // dropped. 00:00 UTC is 01:00 there, and 3600 / 86.4 = 41.67 gives 41. At 23:00 UTC the next day
  // begins there and the count returns to 0.
  const Row rows[] = {
      {"2026-12-22T00:00:00.000", 41, "@041"},
      {"2026-12-22T11:00:00.000", 500, "@500"},
      {"2026-12-22T22:59:59.999", 999, "@999"},
      {"2026-12-22T23:00:00.000", 0, "@000"},
  };
  start(Portrait, rows[0].universal);
  ASSERT_NE(InternetTimeLine, nullptr) << "ShowITime is on by default";
  for (const Row& row : rows) {
    set_time(row.universal);
    EXPECT_EQ(InternetTimeBeats(), row.beats) << row.universal;
    UpdateClockFace();
    EXPECT_EQ(utf8(text_of(InternetTimeLine)), row.shown) << row.universal;
  }

  // Without ShowITime the line does not exist and nothing is written.
  Settings.ShowITime = FALSE;
  // The line is made or left out when the mode's controls are created, so the changed setting
  // needs this rebuild.
  enter_mode(ModeClock);
  EXPECT_EQ(InternetTimeLine, nullptr);
  // Passes by returning: the call must cope with a line that is null.
  UpdateInternetTime(123);
}

TEST_F(StatusTextsTest, SleepTextsShowTheTrackAndTimeLeftAndBlinkWhilePaused) {
  start(Portrait, "2026-12-22T23:10:00.000");
  // Set before the mode is entered, since the line for the time left has to exist right after the
  // controls are created.
  Settings.TimedSleep = TRUE;
  enter_mode(ModeSleep);
  ASSERT_NE(SleepLeftLine, nullptr);
  EXPECT_EQ(utf8(text_of(SleepLeftLine)), "00:00");

  lstrcpynW(TrackTitle, u"Лунная соната", TrackTitleCapacity);
  lstrcpynW(TrackArtist, u"Бетховен", TrackArtistCapacity);
  lstrcpynW(TrackAlbum, u"Сонаты", TrackAlbumCapacity);
  // Marks the three track texts as new. UpdateSleepTexts writes them to their lines and puts the
  // flag back to 0, so every later change of the texts has to set it again.
  TrackInfoChanged = 1;
  SleepPaused = 0;
  // The stop time is 1 h 5 min 30 s ahead, and the 30 seconds are dropped in "01:05". It falls at
  // 00:15:30 on the following day, so the difference must be taken from full dates, not from times
  // of day.
  SleepStopTime = FileTimeFromUnits(now_units() + (3600 + 5 * 60 + 30) * UnitsPerSecond);
  UpdateSleepTexts();
  EXPECT_EQ(utf8(text_of(TrackTitleLine)), "Лунная соната");
  EXPECT_EQ(utf8(text_of(TrackArtistLine)), "Бетховен - Сонаты");
  EXPECT_EQ(utf8(text_of(SleepLeftLine)), "01:05");
  EXPECT_EQ(TrackInfoChanged.load(), 0);

  // Unchanged, the time left is not written again (nothing of the line is drawn).
  picture()->take_damage();
  UpdateSleepTexts();
  pump();
  EXPECT_FALSE(picture()->has_damage());

  // Paused: blank on one second, back on the next, and the time left does not count down.
  SleepPaused = 1;
  BlinkSleepTexts(false);
  EXPECT_EQ(text_of(TrackTitleLine), u"");
  EXPECT_EQ(text_of(TrackArtistLine), u"");
  EXPECT_EQ(text_of(SleepLeftLine), u"");
  // Blanking the line would lose its text, so the time left is kept here until the blink turns it
  // on again.
  EXPECT_EQ(utf8(SavedSleepLeft), "01:05");
  // Ten minutes later the time left would be 55 min 30 s, shown as "00:55". The line must stay
  // blank through the update and then return with the saved "01:05".
  set_time("2026-12-22T23:20:00.000");
  UpdateSleepTexts();
  EXPECT_EQ(text_of(SleepLeftLine), u"");
  BlinkSleepTexts(true);
  EXPECT_EQ(utf8(text_of(TrackTitleLine)), "Лунная соната");
  EXPECT_EQ(utf8(text_of(SleepLeftLine)), "01:05");

  // A track without an album shows the artist alone.
  SleepPaused = 0;
  TrackAlbum[0] = 0;
  TrackInfoChanged = 1;
  UpdateSleepTexts();
  EXPECT_EQ(utf8(text_of(TrackArtistLine)), "Бетховен");
  enter_mode(ModeClock);
}

TEST_F(StatusTextsTest, FitTextShortensWithDotsOnlyWhenNeeded) {
  start(Portrait, "2026-12-22T07:05:30.000");
  HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  struct Row {
    const char* what;
    int width;
    const char16_t* text;
  };
  // The texts cover both sides of the limit, plus a control too narrow for any shortened form,
  // where the text comes back whole although it does not fit.
  const Row rows[] = {
      {"fits", 200, u"Короткое имя.mp3"},
      {"too long", 120, u"Очень длинное имя файла с музыкой на ночь.mp3"},
      {"too narrow for one character and dots", 4, u"Имя файла.mp3"},
      {"empty", 50, u""},
  };
  for (const Row& row : rows) {
    HWND control = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, row.width, 20,
                                   MainWindow, nullptr, nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    // One place more than the longest result, for the terminating zero.
    WCHAR result[FitTextLongest + 1];
    FitTextToControl(control, font, row.text, result);
    std::u16string fitted = result;
    std::u16string whole = row.text;
    HDC context = GetDC(control);
    // Widths depend on the font, so the measuring context must use the same one that was given to
    // FitTextToControl. The previous font is selected back before the context is released.
    HGDIOBJ previous = SelectObject(context, font);
    SIZE whole_size{};
    GetTextExtentPoint32W(context, whole.c_str(), static_cast<int>(whole.size()), &whole_size);
    SIZE fitted_size{};
    GetTextExtentPoint32W(context, fitted.c_str(), static_cast<int>(fitted.size()), &fitted_size);
    SelectObject(context, previous);
    ReleaseDC(control, context);

    // The 10 only singles out the row that is 4 wide; the other widths are 50 and more.
    if (whole_size.cx <= row.width || row.width < 10) {
      EXPECT_EQ(utf8(fitted), utf8(whole)) << row.what;
    } else {
      // At least one character must stand before the dots. Stopping here also keeps the
      // subtractions of 3 below from wrapping around.
      ASSERT_GT(fitted.size(), 3u) << row.what;
      EXPECT_EQ(fitted.substr(fitted.size() - 3), u"...") << row.what;
      // What stands before the dots must be the start of the original text, unchanged.
      EXPECT_EQ(whole.compare(0, fitted.size() - 3, fitted, 0, fitted.size() - 3), 0) << row.what;
      EXPECT_LE(fitted_size.cx, row.width) << row.what;
      // One character more would not have fitted.
      std::u16string longer = whole.substr(0, fitted.size() - 2) + u"...";
      // The first context is already released, so the longer text is measured in a new one. That
      // text keeps one character more: a result of 12 has 9 before its dots, and this one has 10.
      HDC again = GetDC(control);
      previous = SelectObject(again, font);
      SIZE longer_size{};
      GetTextExtentPoint32W(again, longer.c_str(), static_cast<int>(longer.size()), &longer_size);
      SelectObject(again, previous);
      ReleaseDC(control, again);
      EXPECT_GT(longer_size.cx, row.width) << row.what;
    }
    DestroyWindow(control);
  }
}

}  // namespace
