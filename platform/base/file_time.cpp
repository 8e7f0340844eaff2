// SYSTEMTIME and FILETIME: validating, converting and comparing calendar records.
#include <cstdint>

#include "base/clock.h"
#include "corv/datetime.h"

namespace corv {
namespace {

constexpr int kFirstYear = 1601;  // FILETIME begins with it
constexpr int kLastYear = 30827;  // the last year the platform's records accept
constexpr int64_t kMillisecondsPerDay = 86400000;

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table. February has 29 days in 2000 but 28 in 1900.
int days_in_month(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar (Howard
// Hinnant's days_from_civil).
int64_t days_from_civil(int64_t year, int month, int day) {
  // Years are counted from 1 March, which puts the leap day last. 1970-01-01 thus belongs to year
  // 1969: era 4, year 369 of it, day 306, together 719468 days, from which the last line subtracts
  // 719468 to give 0.
  year -= month <= 2;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t year_of_era = year - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61, 92 and
  // so on.
  int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// Floor division, so times before 1970 fall into the right day.
int64_t floor_divide(int64_t value, int64_t divisor) {
  // C++ division rounds toward zero, so -1 ms would land on day 0; the correction makes it day -1.
  // The divisor must be positive.
  int64_t quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

int64_t filetime_to_int64(const FILETIME& time) {
  // The high half is widened to 64 bits before the shift, which would otherwise push it out of a
  // 32-bit value.
  return static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

FILETIME int64_to_filetime(int64_t units) {
  auto bits = static_cast<uint64_t>(units);
  return FILETIME{static_cast<DWORD>(bits & 0xFFFFFFFFu), static_cast<DWORD>(bits >> 32)};
}

bool system_time_to_unix_ms(const SYSTEMTIME& time, int64_t& unix_ms) {
  // Year and month are tested before days_in_month uses them. wDayOfWeek is not checked, and
  // unix_ms is left untouched on failure.
  if (time.wYear < kFirstYear || time.wYear > kLastYear || time.wMonth < 1 || time.wMonth > 12 ||
      time.wDay < 1 || time.wDay > days_in_month(time.wYear, time.wMonth) || time.wHour > 23 ||
      time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999) {
    return false;
  }
  int64_t days = days_from_civil(time.wYear, time.wMonth, time.wDay);
  unix_ms = days * kMillisecondsPerDay +
            ((time.wHour * 60 + time.wMinute) * 60 + time.wSecond) * int64_t{1000} +
            time.wMilliseconds;
  return true;
}

SYSTEMTIME unix_ms_to_system_time(int64_t unix_ms) {
  int64_t days = floor_divide(unix_ms, kMillisecondsPerDay);
  // Never negative, thanks to the floor division: -1 ms is day -1 with 86399999 ms in it, that is
  // 1969-12-31T23:59:59.999.
  int64_t in_day = unix_ms - days * kMillisecondsPerDay;
  // Hinnant's civil_from_days.
  int64_t shifted = days + 719468;
  int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  int64_t day_of_era = shifted - era * 146097;
  // The leap days passed so far are taken out before dividing by 365, which keeps the result
  // within 0 to 399.
  int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Month 0 is March and 11 is February, so January and February belong to the next calendar year,
  // hence the 1 added to the year below. Day 306 gives index 10, day 1, month 1.
  int64_t month_index = (5 * day_of_year + 2) / 153;
  int day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  int month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  int64_t year = year_of_era + era * 400 + (month <= 2);

  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  // 1970-01-01 was a Thursday (4).
  time.wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7);
  time.wHour = static_cast<WORD>(in_day / 3600000);
  time.wMinute = static_cast<WORD>(in_day / 60000 % 60);
  time.wSecond = static_cast<WORD>(in_day / 1000 % 60);
  time.wMilliseconds = static_cast<WORD>(in_day % 1000);
  return time;
}

}  // namespace corv

// The output is written only once the record has passed. The latest one accepted, at the end of
// 30827, comes to about 9.2231e18 units of 100 ns, just inside int64_t's 9.2234e18.
BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, FILETIME* file_time) {
  int64_t unix_ms = 0;
  if (system_time == nullptr || file_time == nullptr ||
      !corv::system_time_to_unix_ms(*system_time, unix_ms)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *file_time = corv::int64_to_filetime(unix_ms * corv::kFileTimeUnitsPerMillisecond +
                                       corv::kFileTimeUnixEpoch);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time) {
  // The platform takes FILETIME as signed: values with the top bit set are invalid.
  if (file_time == nullptr || system_time == nullptr || (file_time->dwHighDateTime >> 31) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Times before 1970 become negative here. The floor division then drops parts of a millisecond
  // downward, so one unit before 1970 shows as 23:59:59.999 of the day before.
  int64_t units = corv::filetime_to_int64(*file_time) - corv::kFileTimeUnixEpoch;
  *system_time =
      corv::unix_ms_to_system_time(corv::floor_divide(units, corv::kFileTimeUnitsPerMillisecond));
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* file_time, FILETIME* local_file_time) {
  if (file_time == nullptr || local_file_time == nullptr ||
      (file_time->dwHighDateTime >> 31) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t units = corv::filetime_to_int64(*file_time) - corv::kFileTimeUnixEpoch;
  const int64_t utc_ms = corv::floor_divide(units, corv::kFileTimeUnitsPerMillisecond);
  const int64_t below_ms = units - utc_ms * corv::kFileTimeUnitsPerMillisecond;
  int64_t local_ms = 0;
  if (!corv::system_time_to_unix_ms(corv::utc_ms_to_local(utc_ms), local_ms)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *local_file_time = corv::int64_to_filetime(local_ms * corv::kFileTimeUnitsPerMillisecond +
                                             below_ms + corv::kFileTimeUnixEpoch);
  return TRUE;
}

// Compares as unsigned, so values with the top bit set, which FileTimeToSystemTime rejects, rank
// after all others. Neither pointer may be null.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t first = static_cast<uint64_t>(corv::filetime_to_int64(*a));
  uint64_t second = static_cast<uint64_t>(corv::filetime_to_int64(*b));
  return first < second ? -1 : (first > second ? 1 : 0);
}
