// Calendar records, the device clock, sleeping and tick counts.
#pragma once

#include "corv/types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1 to 12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// 100-nanosecond units since 1 January 1601.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Conversions ignore wDayOfWeek on input and recompute it on output. An out-of-range
// field (month 13, 30 February, hour 24 ...) makes SystemTimeToFileTime fail.
BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, FILETIME* file_time);
BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
// A UTC file time as the device's local time, with the zone's offset at that moment.
BOOL FileTimeToLocalFileTime(const FILETIME* file_time, FILETIME* local_file_time);

// The device clock: local time is host UTC plus the device's clock offset, seen in the
// device's time zone. Setting it moves the offset and tells the notification service.
void GetLocalTime(SYSTEMTIME* local_time);
void GetSystemTime(SYSTEMTIME* universal_time);
BOOL SetLocalTime(const SYSTEMTIME* local_time);
BOOL SetSystemTime(const SYSTEMTIME* universal_time);

void Sleep(DWORD milliseconds);
// Milliseconds since the host started, wrapping at 2^32.
DWORD GetTickCount();
