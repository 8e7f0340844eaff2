#include "core/time_math.h"

LONGLONG FileTimeUnits(const FILETIME& time) {
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                               time.dwLowDateTime);
}

FILETIME FileTimeFromUnits(LONGLONG units) {
  auto bits = static_cast<ULONGLONG>(units);
  return FILETIME{static_cast<DWORD>(bits & 0xFFFFFFFFu), static_cast<DWORD>(bits >> 32)};
}

bool AddToSystemTime(SYSTEMTIME* time, LONGLONG units) {
  FILETIME file_time{};
  if (!SystemTimeToFileTime(time, &file_time)) return false;
  // A negative count moves the time back: 00:00 less one minute is 23:59 the day before.
  FILETIME moved = FileTimeFromUnits(FileTimeUnits(file_time) + units);
  SYSTEMTIME result{};
  if (!FileTimeToSystemTime(&moved, &result)) return false;
  *time = result;
  return true;
}

namespace {

LONGLONG UnitsOf(const SYSTEMTIME& time) {
  FILETIME units{};
  SystemTimeToFileTime(&time, &units);
  return FileTimeUnits(units);
}

}  // namespace

LONGLONG LocalNowUnits() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return UnitsOf(now);
}

LONGLONG UniversalNowUnits() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return UnitsOf(now);
}
