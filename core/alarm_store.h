// The ten alarms: the process's working copy in memory and the shared copy in the
// registry under HKEY_LOCAL_MACHINE\Software\Marlstone\Corvane\Alarms\<index>.
#pragma once

#include "corv/types.h"

constexpr int AlarmCount = 10;
constexpr int AlarmSoundCapacity = 261;  // 260 characters and the terminator
constexpr int AlarmNameCapacity = 81;    // 80 characters and the terminator

// Days: bit 0 Sunday ... bit 6 Saturday, the numbering of SYSTEMTIME's wDayOfWeek.
constexpr DWORD EveryDay = 127;

struct Alarm {
  DWORD AlarmHandle;  // pending notification, 0 for none
  BOOL AlarmOn;
  DWORD AThour;                          // 0 to 23
  DWORD ATmin;                           // 0 to 59
  WCHAR AlarmSound[AlarmSoundCapacity];  // "buzz.wav" (built-in) or a full path
  BOOL UseSystemVol;
  LONG Volume;  // volume step 1 to 10
  DWORD Days;
  WCHAR AlarmName[AlarmNameCapacity];
};

// The process's ten alarms, indexed 0 to 9; null outside CreateAlarmTable/FreeAlarmTable.
extern Alarm* AlarmTable;
// The device's application-data folder.
extern WCHAR AppDataDir[MAX_PATH];

// Allocates the ten records (contents undefined until ResetAlarms) and finds AppDataDir.
// False when the records cannot be allocated.
bool CreateAlarmTable();
void ResetAlarms();
void LoadAlarms();
// Whether the number names one of the ten alarms.
bool IsAlarmIndex(int index);
// SaveAlarms and SaveAlarm write what the user edits: every value but the handle, which
// the three programs change on their own and which only SaveAlarmHandle writes, so that
// no program writes back a handle it read before another program replaced it.
void SaveAlarms();
void SaveAlarm(int index);
// Writes the alarm's AlarmHandle alone and flushes it.
void SaveAlarmHandle(int index);
void ReloadAlarmHandle(int index, Alarm* alarm);
// Reads the alarm's AlarmOn, AThour, ATmin and Days into its record, as ReloadAlarmHandle
// reads the handle; true when one of them differed, that is when another program has
// changed when the alarm rings since this one loaded it.
bool ReloadAlarmSchedule(int index);
// The alarm's AlarmOn and AlarmHandle as the registry holds them now; a value that is
// missing leaves its output. False when the alarm has no key.
bool ReadStoredAlarmState(int index, BOOL* alarm_on, DWORD* handle);
// The universal time, in FILETIME units, at which the alarm's pending snooze is due, kept
// beside the handle as SnoozeFTLow and SnoozeFTHigh; 0 when no snooze is pending.
LONGLONG ReadSnoozeDue(int index);
// Writes it (0: none) and flushes it.
void SaveSnoozeDue(int index, LONGLONG units);
void FreeAlarmTable();
