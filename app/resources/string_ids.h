// Ids of the main program's string resources.
#pragma once

constexpr unsigned StringClassName = 1;
constexpr unsigned StringWindowTitle = 2;

// The status texts under the clock.
constexpr unsigned StringNoAlarms = 101;            // "Нет сигналов"
constexpr unsigned StringToday = 102;               // "Сегодня"
constexpr unsigned StringAlarmNumber = 103;         // "Alarm %d": an alarm without a name
constexpr unsigned StringNextAlarmFormat = 104;     // name, time, day
constexpr unsigned StringDateLineFormat = 105;      // day name, month, day of month
constexpr unsigned StringInternetTimeFormat = 106;  // beats
constexpr unsigned StringTimeLeftFormat = 107;      // hours, minutes
constexpr unsigned StringAlarmDayPicture = 108;     // date picture of an alarm's day
constexpr unsigned StringAlbumSeparator = 109;      // between artist and album
