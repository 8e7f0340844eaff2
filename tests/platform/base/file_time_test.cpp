/*
 * Checks the conversion between calendar records and FILETIME, a count of 100-nanosecond units
 * since the start of 1601. Most cases go from a record to the count, add some units and come back,
 * so both directions and the calendar's carries are tested together. Results are compared as text
 * with the weekday added. The remaining tests fix known counts, refused input and the order of two
 * values.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/clock.h"
#include "corv/datetime.h"

namespace {

// Narrows the values without checking them, so the tests can build impossible dates such as month
// 13. The weekday stays 0.
SYSTEMTIME make_time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                     int milliseconds = 0) {
  SYSTEMTIME time{};
  time.wYear = WORD(year);
  time.wMonth = WORD(month);
  time.wDay = WORD(day);
  time.wHour = WORD(hour);
  time.wMinute = WORD(minute);
  time.wSecond = WORD(second);
  time.wMilliseconds = WORD(milliseconds);
  return time;
}

// format_local_time leaves out the weekday, so it is added here; otherwise a wrong one would go
// unnoticed.
std::string describe(const SYSTEMTIME& t) {
  return corv::format_local_time(t) + " dow " + std::to_string(t.wDayOfWeek);
}

// Equal to 864,000,000,000, too large for 32 bits; the LL makes the whole product 64-bit.
constexpr int64_t kDay = 24LL * 3600 * 10000000;  // in FILETIME units

// Adds FILETIME units to a calendar record the way the programs do: through FILETIME.
SYSTEMTIME add_units(const SYSTEMTIME& time, int64_t units) {
  FILETIME file{};
  EXPECT_TRUE(SystemTimeToFileTime(&time, &file));
  // Added as one 64-bit number, so a carry passes from the low half of the FILETIME to the high
  // half.
  FILETIME later = corv::int64_to_filetime(corv::filetime_to_int64(file) + units);
  SYSTEMTIME result{};
  EXPECT_TRUE(FileTimeToSystemTime(&later, &result));
  return result;
}

TEST(FileTime, CalendarCarries) {
  struct Case {
    SYSTEMTIME start;
    int64_t units;
    SYSTEMTIME expected;
    int day_of_week;
  };
  // A forty-eighth of a day is half an hour, taking 23:30 on 31 December to midnight of the new
  // year. The 10000 units are one millisecond, enough to cross from 1969 into 1970. Rows with 0
  // units test the plain round trip.
  const Case cases[] = {
      {make_time(2023, 12, 31, 23, 30), kDay, make_time(2024, 1, 1, 23, 30), 1},
      {make_time(2023, 12, 31, 23, 30), kDay / 48, make_time(2024, 1, 1, 0, 0), 1},
      {make_time(2024, 2, 28, 12), kDay, make_time(2024, 2, 29, 12), 4},  // leap year
      {make_time(2023, 2, 28, 12), kDay, make_time(2023, 3, 1, 12), 3},   // common year
      {make_time(1900, 2, 28), kDay, make_time(1900, 3, 1), 4},           // not leap
      {make_time(2000, 2, 28), kDay, make_time(2000, 2, 29), 2},          // leap
      {make_time(2024, 3, 1), -kDay, make_time(2024, 2, 29), 4},
      {make_time(1601, 1, 1), 0, make_time(1601, 1, 1), 1},
      {make_time(1969, 12, 31, 23, 59, 59, 999), 10000, make_time(1970, 1, 1), 4},
      {make_time(2025, 6, 15, 8, 5, 3, 250), 0, make_time(2025, 6, 15, 8, 5, 3, 250), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.start));
    SYSTEMTIME result = add_units(c.start, c.units);
    SYSTEMTIME expected = c.expected;
    // make_time left the weekday at 0, so the table's value is filled in before comparing.
    expected.wDayOfWeek = WORD(c.day_of_week);
    EXPECT_EQ(describe(result), describe(expected));
  }
}

TEST(FileTime, KnownValuesAndIgnoredDayOfWeek) {
  SYSTEMTIME epoch = make_time(1970, 1, 1);
  epoch.wDayOfWeek = 6;  // wrong on purpose: it is not looked at
  FILETIME file{};
  ASSERT_TRUE(SystemTimeToFileTime(&epoch, &file));
  EXPECT_EQ(corv::filetime_to_int64(file), corv::kFileTimeUnixEpoch);
  // The first instant a FILETIME counts from, so both halves must be zero.
  SYSTEMTIME first = make_time(1601, 1, 1);
  ASSERT_TRUE(SystemTimeToFileTime(&first, &file));
  EXPECT_EQ(file.dwLowDateTime, 0u);
  EXPECT_EQ(file.dwHighDateTime, 0u);
}

TEST(FileTime, InvalidFieldsFail) {
  // One field at a time is just outside its range, with days also judged by month and leap year.
  // The last entry is valid as a date but lies before FILETIME's first day.
  const SYSTEMTIME invalid[] = {
      make_time(2023, 13, 1),          make_time(2023, 0, 1),
      make_time(2023, 2, 29),          make_time(2024, 2, 30),
      make_time(2023, 4, 31),          make_time(2023, 1, 0),
      make_time(2023, 1, 1, 24),       make_time(2023, 1, 1, 0, 60),
      make_time(2023, 1, 1, 0, 0, 60), make_time(2023, 1, 1, 0, 0, 0, 1000),
      make_time(1600, 12, 31),
  };
  for (const SYSTEMTIME& time : invalid) {
    SCOPED_TRACE(describe(time));
    FILETIME file{123, 456};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&time, &file));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
  // The top bit of the high half makes the 64-bit value negative, which has no calendar date here.
  FILETIME negative{0, 0x80000000u};
  SYSTEMTIME out{};
  EXPECT_FALSE(FileTimeToSystemTime(&negative, &out));
}

TEST(FileTime, Compare) {
  // Chosen so that the halves disagree: 0x1FFFFFFFF against 0x200000000. Comparing the low halves
  // first would give the wrong order.
  FILETIME low{0xFFFFFFFFu, 1};
  FILETIME high{0, 2};
  EXPECT_EQ(CompareFileTime(&low, &high), -1);
  EXPECT_EQ(CompareFileTime(&high, &low), 1);
  EXPECT_EQ(CompareFileTime(&low, &low), 0);
}

}  // namespace
