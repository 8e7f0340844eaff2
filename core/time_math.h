// Calendar arithmetic on local SYSTEMTIMEs through 64-bit FILETIME counts of
// 100-nanosecond units, so days of the week, months and years carry over.
#pragma once

#include "corv/datetime.h"

constexpr LONGLONG UnitsPerSecond = 10'000'000;
constexpr LONGLONG UnitsPerMinute = 600'000'000;
constexpr LONGLONG UnitsPerDay = 864'000'000'000;

LONGLONG FileTimeUnits(const FILETIME& time);
FILETIME FileTimeFromUnits(LONGLONG units);
// The device's local time now, in units.
LONGLONG LocalNowUnits();
// The device's universal time now, in units.
LONGLONG UniversalNowUnits();
// Adds the units to the time; false (time unchanged) when it is not a valid time.
bool AddToSystemTime(SYSTEMTIME* time, LONGLONG units);
