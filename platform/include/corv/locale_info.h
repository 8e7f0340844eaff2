// Locale texts and time and date formatting for the device's locale (ICU underneath).
#pragma once

#include "corv/datetime.h"
#include "corv/types.h"

using LCID = DWORD;
using LCTYPE = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr LCTYPE LOCALE_ITIME = 0x23;  // "0" 12-hour with AM/PM, "1" 24-hour
// The short time picture, hours and minutes ("H:mm", "h:mm tt"), in GetTimeFormatW's letters.
constexpr LCTYPE LOCALE_SSHORTTIME = 0x79;
constexpr LCTYPE LOCALE_SDAYNAME1 = 0x2A;  // Monday; ...7 is Sunday
constexpr LCTYPE LOCALE_SDAYNAME2 = 0x2B;
constexpr LCTYPE LOCALE_SDAYNAME3 = 0x2C;
constexpr LCTYPE LOCALE_SDAYNAME4 = 0x2D;
constexpr LCTYPE LOCALE_SDAYNAME5 = 0x2E;
constexpr LCTYPE LOCALE_SDAYNAME6 = 0x2F;
constexpr LCTYPE LOCALE_SDAYNAME7 = 0x30;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x44;  // ...12 is 0x4F
constexpr LCTYPE LOCALE_SABBREVMONTHNAME13 = 0x100F;  // the thirteenth month, empty here

constexpr DWORD TIME_NOMINUTESORSECONDS = 0x1;
constexpr DWORD TIME_NOSECONDS = 0x2;
constexpr DWORD TIME_NOTIMEMARKER = 0x4;
constexpr DWORD TIME_FORCE24HOURFORMAT = 0x8;

// Like the platform's: the result counts the terminator; a zero size asks for the size
// needed; a too-small buffer fails with 0 and ERROR_INSUFFICIENT_BUFFER.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
// A null time formats the current local time. A null picture takes the locale's own.
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture,
                   LPWSTR output, int size);
// Picture letters: d dd ddd dddd, M MM MMM MMMM, y yy yyyy, 'quoted text'.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture,
                   LPWSTR output, int size);
