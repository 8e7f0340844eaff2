/*
 * Checks locale names, times and dates as GetLocaleInfoW, GetTimeFormatW and GetDateFormatW give
 * them for the user's default locale. The test device supplies the state behind these calls: its
 * "locale" property picks the language and its "clock_frozen" property fixes the current time, so
 * a test sets them before it asks for text. Small helpers wrap each call with a local buffer and
 * turn a failure into the text "<failed>"; tests of sizes and errors call the functions directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/clock.h"
#include "corv/locale_info.h"
#include "support/test_device.h"

namespace {

std::u16string locale_info(LCTYPE type) {
  WCHAR buffer[50];
  int written = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 50);
  EXPECT_GT(written, 0) << type;
  return written > 0 ? std::u16string(buffer) : u"<failed>";
}

// Stores the fields unchecked, which lets a test build hour 24 or 29 February 2023. The day of the
// week stays 0, Sunday in a SYSTEMTIME, so a correct day name in the output has to come from the
// date itself.
SYSTEMTIME make_date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SYSTEMTIME time{};
  time.wYear = WORD(year);
  time.wMonth = WORD(month);
  time.wDay = WORD(day);
  time.wHour = WORD(hour);
  time.wMinute = WORD(minute);
  time.wSecond = WORD(second);
  return time;
}

// With a null picture the locale's own time format is used and the flags trim or change it.
std::u16string time_text(DWORD flags, const SYSTEMTIME& time, LPCWSTR picture = nullptr) {
  WCHAR buffer[64];
  int written = GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &time, picture, buffer, 64);
  EXPECT_GT(written, 0);
  return written > 0 ? std::u16string(buffer) : u"<failed>";
}

std::u16string date_text(const SYSTEMTIME& date, LPCWSTR picture) {
  WCHAR buffer[64];
  int written = GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, picture, buffer, 64);
  EXPECT_GT(written, 0);
  return written > 0 ? std::u16string(buffer) : u"<failed>";
}

// googletest constructs the fixture anew for each test, so the device exists before the test body
// sets any property.
class LocaleTexts : public ::testing::Test {
 protected:
  corv::testing::TestDevice device;
};

TEST_F(LocaleTexts, RussianIsTheDefault) {
  EXPECT_EQ(locale_info(LOCALE_ITIME), u"1");
  EXPECT_EQ(locale_info(LOCALE_SDAYNAME1), u"понедельник");
  EXPECT_EQ(locale_info(LOCALE_SDAYNAME7), u"воскресенье");
  EXPECT_EQ(locale_info(LOCALE_SABBREVMONTHNAME1), u"янв.");
  // The month constants are consecutive: the first plus 2 is March, plus 11 is December.
  EXPECT_EQ(locale_info(LOCALE_SABBREVMONTHNAME1 + 2), u"март");
  EXPECT_EQ(locale_info(LOCALE_SABBREVMONTHNAME1 + 11), u"дек.");
  EXPECT_EQ(locale_info(LOCALE_SABBREVMONTHNAME13), u"");

  SYSTEMTIME evening = make_date(2024, 5, 6, 19, 5, 9);
  EXPECT_EQ(time_text(0, evening), u"19:05:09");
  EXPECT_EQ(time_text(TIME_NOSECONDS, evening), u"19:05");

  // Months decline beside a day number.
  EXPECT_EQ(date_text(evening, u"d MMMM yyyy"), u"6 мая 2024");
  EXPECT_EQ(date_text(evening, u"MMMM yyyy"), u"май 2024");
  EXPECT_EQ(date_text(evening, u"ddd"), u"пн");
  EXPECT_EQ(date_text(evening, u"dddd, d MMM"), u"понедельник, 6 мая");
  // A null picture means the locale's short date.
  EXPECT_EQ(date_text(evening, nullptr), u"06.05.2024");
}

TEST_F(LocaleTexts, AmericanEnglish) {
  device.set_property("locale", "en-US");
  EXPECT_EQ(locale_info(LOCALE_ITIME), u"0");
  EXPECT_EQ(locale_info(LOCALE_SDAYNAME1), u"Monday");
  EXPECT_EQ(locale_info(LOCALE_SDAYNAME6), u"Saturday");
  EXPECT_EQ(locale_info(LOCALE_SDAYNAME7), u"Sunday");
  EXPECT_EQ(locale_info(LOCALE_SABBREVMONTHNAME1 + 8), u"Sep");

  struct Case {
    SYSTEMTIME time;
    DWORD flags;
    std::u16string expected;  // a plain space before AM/PM, never U+202F
  };
  // The 12-hour clock has no hour 0: 0:07 shows as 12:07 AM, and noon as 12 PM. TIME_NOTIMEMARKER
  // drops only the marker, so 19:05:09 still shows hour 7, while TIME_FORCE24HOURFORMAT changes
  // the hour to 19 and leaves no marker.
  const Case cases[] = {
      {make_date(2024, 5, 6, 0, 7, 3), 0, u"12:07:03 AM"},
      {make_date(2024, 5, 6, 12, 0, 0), TIME_NOSECONDS, u"12:00 PM"},
      {make_date(2024, 5, 6, 19, 5, 9), TIME_NOSECONDS, u"7:05 PM"},
      {make_date(2024, 5, 6, 19, 5, 9), TIME_NOTIMEMARKER, u"7:05:09"},
      {make_date(2024, 5, 6, 19, 5, 9), TIME_FORCE24HOURFORMAT | TIME_NOSECONDS, u"19:05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(time_text(c.flags, c.time), c.expected);
  }
  EXPECT_EQ(date_text(make_date(2024, 5, 6), u"dddd', 'MMMM d yy"), u"Monday, May 6 24");
  EXPECT_EQ(date_text(make_date(2024, 5, 6), nullptr), u"5/6/24");
}

TEST_F(LocaleTexts, Pictures) {
  SYSTEMTIME time = make_date(2009, 1, 2, 7, 8, 9);
  EXPECT_EQ(time_text(0, time, u"HH'h'mm ss"), u"07h08 09");
  // The flag applies to a caller's picture too and takes the separator before the seconds with it,
  // leaving no trailing colon.
  EXPECT_EQ(time_text(TIME_NOSECONDS, time, u"H:mm:ss"), u"7:08");
  EXPECT_EQ(date_text(time, u"d.M.y dd.MM.yy yyyy"), u"2.1.9 02.01.09 2009");
  // Text between apostrophes is copied literally, and a doubled apostrophe inside it gives one.
  EXPECT_EQ(date_text(time, u"'it''s' dddd"), u"it's пятница");
}

TEST_F(LocaleTexts, BufferRulesAndBadInput) {
  device.set_property("locale", "en-US");
  // A size of 0 asks for the length needed, terminator included: nine letters and the zero make
  // 10.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME3, nullptr, 0), 10);  // Wednesday
  WCHAR small[4] = {u'#', u'#', u'#', u'#'};
  // Cleared first, so that the error read below can only come from the failing call, which also
  // has to leave the buffer as it was.
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME3, small, 4), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[0], u'#');
  WCHAR two[2];
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, two, 2), 2);  // as the clock asks

  SYSTEMTIME time = make_date(2024, 5, 6, 19, 5, 9);
  // "7:05:09 PM" is ten characters, plus the terminator.
  EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, nullptr, 0), 11);
  SYSTEMTIME bad_hour = make_date(2024, 5, 6, 24, 0, 0);
  EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &bad_hour, nullptr, small, 4), 0);
  // 2023 is no leap year. "29" and its terminator would fit in four places, so the refusal is
  // about the date and not the buffer.
  SYSTEMTIME bad_date = make_date(2023, 2, 29);
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &bad_date, u"d", small, 4), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(LocaleTexts, NullTimeFormatsTheDeviceClock) {
  device.set_property("clock_frozen", "2024-05-06T19:05:09");
  WCHAR buffer[64];
  // ASSERT rather than EXPECT: after a failure the uninitialised buffer must not be read.
  ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, buffer, 64), 0);
  EXPECT_EQ(std::u16string(buffer), u"19:05:09");
  ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, u"dddd d MMMM", buffer, 64), 0);
  EXPECT_EQ(std::u16string(buffer), u"понедельник 6 мая");
}

// The short time picture is the one the locale's own short times are made with, so a
// control that lays a time out by its fields shows what GetTimeFormatW shows.
TEST_F(LocaleTexts, ShortTimePictureMatchesTheShortTimeFormat) {
  struct Case {
    const char* locale;
    const char16_t* shown;  // 7:05 in the evening
  };
  const Case cases[] = {{"ru-RU", u"19:05"}, {"en-US", u"7:05 PM"}, {"de-DE", u"19:05"}};
  for (const Case& row : cases) {
    device.set_property("locale", row.locale);
    std::u16string picture = locale_info(LOCALE_SSHORTTIME);
    // The 9 seconds would show up in the text if a locale's short picture contained a seconds
    // field.
    SYSTEMTIME evening = make_date(2024, 5, 6, 19, 5, 9);
    EXPECT_EQ(time_text(0, evening, picture.c_str()), row.shown) << row.locale;
    EXPECT_EQ(time_text(TIME_NOSECONDS, evening), row.shown) << row.locale;
  }
}

}  // namespace
