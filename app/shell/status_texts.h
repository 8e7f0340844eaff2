// The texts of the lines under the clock: the date, the next alarm and the internet time
// in the clock and countdown modes; the track and the time left in sleep mode.
#pragma once

#include "corv/types.h"

constexpr int SavedSleepLeftCapacity = 9;  // 8 characters and the terminator

// The time-left text while a paused player blanks it.
extern WCHAR SavedSleepLeft[SavedSleepLeftCapacity];

// "Нет сигналов", or the next alarm's name, time and day.
void UpdateNextAlarmLine();
// day_of_week 0 (Sunday) to 6, month 0 to 11, day 1 to 31.
void UpdateDateLine(int day_of_week, int month, int day);
// Internet time: the thousandths of the day that starts at midnight of UTC+1, 0 to 999.
int InternetTimeBeats();
void UpdateInternetTime(int beats);
// Once a second in sleep mode: new track texts and the time left.
void UpdateSleepTexts();
// While paused the sleep texts blink with the colon: false blanks them, true shows them.
void BlinkSleepTexts(bool show);
