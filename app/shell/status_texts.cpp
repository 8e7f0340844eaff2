/*
 * Writes the texts of the lines that CreateModeControls makes, taking alarms, track data and
 * settings from the program's globals and the wording from string resources. A line may not exist
 * in the current mode, so its handle is checked before it is written. In sleep mode
 * UpdateSleepTexts refreshes the track and the time left, while BlinkSleepTexts hides and restores
 * the same lines, keeping the time in SavedSleepLeft between its calls.
 */
#include "app/shell/status_texts.h"

#include "app/resources/string_ids.h"
#include "app/shell/fit_text.h"
#include "app/shell/mode_controls.h"
#include "app/shell/program_state.h"
#include "app/sound/sleep_state.h"
#include "core/alarm_store.h"
#include "core/program_texts.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "core/time_math.h"
#include "corv/locale_info.h"
#include "corv/resources.h"
#include "corv/text.h"

// Filled when BlinkSleepTexts hides the time. SetOperatingMode empties it on entering sleep mode,
// so a time from an earlier sleep is not restored.
WCHAR SavedSleepLeft[SavedSleepLeftCapacity];

namespace {

constexpr int NameShownLength = 10;    // longer alarm names are cut to this and "..."
constexpr int FormattedCapacity = 64;  // a formatted time or day, 63 characters at most
constexpr int LocaleNameCapacity = 50;
constexpr int LineCapacity = 256;

// A string of the program's table, read-only; empty when it is missing.
LPCWSTR ProgramText(UINT id) {
  LPCWSTR text = nullptr;
  // With a length of 0, LoadStringW copies nothing and stores a pointer to the resource text in
  // the variable passed as the buffer, hence the cast. The caller has nothing to free.
  if (LoadStringW(ProgramInstance, id, reinterpret_cast<LPWSTR>(&text), 0) <= 0 ||
      text == nullptr) {
    return u"";
  }
  return text;
}

// An alarm without a name, or still with the default one, is shown by its number counted from 1,
// so index 0 gives 1. The cut form needs room for 14 characters: 10 of the name, three dots and
// the terminator.
void AlarmNamePart(int index, LPWSTR name, int capacity) {
  LPCWSTR stored = AlarmTable[index].AlarmName;
  if (stored[0] == 0 || lstrcmpW(stored, DefaultAlarmName) == 0) {
    wnsprintfW(name, capacity, ProgramText(StringAlarmNumber), index + 1);
    return;
  }
  if (lstrlenW(stored) > NameShownLength) {
    // The count given to lstrcpynW includes the terminator, so the 1 is added to keep ten
    // characters.
    lstrcpynW(name, stored, NameShownLength + 1);
    lstrcatW(name, u"...");
    return;
  }
  lstrcpynW(name, stored, capacity);
}

// The track's artist, with " - " and the album when there is one.
void ArtistText(LPWSTR text, int capacity) {
  lstrcpynW(text, TrackArtist, capacity);
  if (TrackAlbum[0] != 0) {
    wnsprintfW(text, capacity, u"%s%s%s", TrackArtist, ProgramText(StringAlbumSeparator),
               TrackAlbum);
  }
}

void ShowTrackTexts() {
  WCHAR fitted[FitTextLongest + 1];
  if (TrackTitleLine != nullptr) {
    FitTextToControl(TrackTitleLine, TrackTitleFont, TrackTitle, fitted);
    SetWindowTextW(TrackTitleLine, fitted);
  }
  if (TrackArtistLine != nullptr) {
    WCHAR artist[TrackArtistCapacity + 3 + TrackAlbumCapacity];
    ArtistText(artist, sizeof artist / sizeof artist[0]);
    FitTextToControl(TrackArtistLine, TrackArtistFont, artist, fitted);
    SetWindowTextW(TrackArtistLine, fitted);
  }
}

}  // namespace

void UpdateNextAlarmLine() {
  if (NextAlarmLine == nullptr) return;
  // 1. and 2.
  SYSTEMTIME occurrence{};
  const int index = FindNextAlarm(&occurrence);
  if (index < 0) {
    SetWindowTextW(NextAlarmLine, ProgramText(StringNoAlarms));
    return;
  }

  // 3.
  WCHAR name[AlarmNameCapacity + 3];
  AlarmNamePart(index, name, sizeof name / sizeof name[0]);
  SYSTEMTIME today{};
  GetLocalTime(&today);
  WCHAR day[FormattedCapacity] = {};
  // All three fields are compared, because the day number alone would also match the same day of
  // another month.
  if (occurrence.wDay == today.wDay && occurrence.wMonth == today.wMonth &&
      occurrence.wYear == today.wYear) {
    lstrcpynW(day, ProgramText(StringToday), FormattedCapacity);
  } else {
    GetDateFormatW(LOCALE_USER_DEFAULT, 0, &occurrence, ProgramText(StringAlarmDayPicture), day,
                   FormattedCapacity);
  }
  WCHAR time[FormattedCapacity] = {};
  GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &occurrence, nullptr, time,
                 FormattedCapacity);

  // 4.
  WCHAR text[LineCapacity];
  wnsprintfW(text, LineCapacity, ProgramText(StringNextAlarmFormat), name, time, day);
  SetWindowTextW(NextAlarmLine, text);
}

void UpdateDateLine(int day_of_week, int month, int day) {
  // 1. The locale numbers its day names from Monday; Sunday is the seventh.
  WCHAR day_name[LocaleNameCapacity] = {};
  // Monday, 1, gives LOCALE_SDAYNAME1 and Saturday, 6, gives LOCALE_SDAYNAME6. A day outside 0 to
  // 6 is not looked up and leaves the name empty.
  LCTYPE day_type = day_of_week == 0 ? LOCALE_SDAYNAME7 : LOCALE_SDAYNAME1 + (day_of_week - 1);
  if (day_of_week >= 0 && day_of_week <= 6) {
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, day_type, day_name, LocaleNameCapacity) == 0)
      day_name[0] = 0;
  }

  // 2.
  WCHAR month_name[LocaleNameCapacity] = {};
  if (month >= 0 && month <= 12) {
    // Months count from 0 here: 0 gives the first name and 11 the twelfth. The thirteenth is
    // chosen by name because its constant does not follow the twelfth's.
    LCTYPE month_type = month == 12 ? LOCALE_SABBREVMONTHNAME13 : LOCALE_SABBREVMONTHNAME1 + month;
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, month_type, month_name, LocaleNameCapacity) == 0) {
      month_name[0] = 0;
    }
  }

  // 3.
  if (DateLine == nullptr) return;
  WCHAR text[LineCapacity];
  wnsprintfW(text, LineCapacity, ProgramText(StringDateLineFormat), day_name, month_name, day);
  SetWindowTextW(DateLine, text);
}

int InternetTimeBeats() {
  SYSTEMTIME universal{};
  GetSystemTime(&universal);
  unsigned hour = universal.wHour + 1u;
  if (hour > 23) hour -= 24;
  const unsigned seconds = (hour * 60u + universal.wMinute) * 60u + universal.wSecond;
  // The day is cut into 1000 beats on a clock one hour ahead of UTC. At 11:30:00 UTC the hour is
  // 12, which makes 45000 seconds and beat 520. The last second of the day gives 999, and its
  // product still fits in 32 bits.
  return static_cast<int>(seconds * 1000u / 86400u);
}

void UpdateInternetTime(int beats) {
  if (InternetTimeLine == nullptr) return;
  WCHAR text[16];
  wnsprintfW(text, 16, ProgramText(StringInternetTimeFormat), beats);
  SetWindowTextW(InternetTimeLine, text);
}

void UpdateSleepTexts() {
  // 1.
  if (TrackInfoChanged) {
    ShowTrackTexts();
    TrackInfoChanged = 0;
  }

  // 2.
  if (!Settings.TimedSleep || SleepPaused || SleepLeftLine == nullptr) return;

  // 3. A stop time already passed shows 00:00 until the mode ends on this tick.
  LONGLONG minutes = (FileTimeUnits(SleepStopTime) - LocalNowUnits()) / UnitsPerSecond / 60;
  if (minutes < 0) minutes = 0;
  WCHAR text[SavedSleepLeftCapacity];
  // With 95 minutes and 40 seconds left, the division above gives 95, shown as 1 hour and 35
  // minutes.
  wnsprintfW(text, SavedSleepLeftCapacity, ProgramText(StringTimeLeftFormat),
             static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));

  // 4. Unchanged text is not written again, so the line is not redrawn every second.
  WCHAR shown[SavedSleepLeftCapacity] = {};
  GetWindowTextW(SleepLeftLine, shown, SavedSleepLeftCapacity);
  if (lstrcmpW(shown, text) != 0) SetWindowTextW(SleepLeftLine, text);
}

void BlinkSleepTexts(bool show) {
  if (show) {
    ShowTrackTexts();
    // An empty saved text means no time was hidden, so the line keeps what it shows.
    if (Settings.TimedSleep && SavedSleepLeft[0] != 0 && SleepLeftLine != nullptr) {
      SetWindowTextW(SleepLeftLine, SavedSleepLeft);
    }
    return;
  }
  if (TrackTitleLine != nullptr) SetWindowTextW(TrackTitleLine, u"");
  if (TrackArtistLine != nullptr) SetWindowTextW(TrackArtistLine, u"");
  if (Settings.TimedSleep && SleepLeftLine != nullptr) {
    // The time is read before the line is cleared. Hiding twice in a row would save the empty
    // text, and the next show would have no time to restore.
    GetWindowTextW(SleepLeftLine, SavedSleepLeft, SavedSleepLeftCapacity);
    SetWindowTextW(SleepLeftLine, u"");
  }
}
