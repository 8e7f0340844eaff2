// Alarms, snoozes, the countdown's end and the hourly chime as one-shot notifications of
// the device's notification service: each starts the alarm manager with "/ID:<event>".
// Nothing here keeps time itself, so alarms ring with no program running.
#pragma once

#include "corv/datetime.h"
#include "corv/window.h"

// AlarmEventId: 0 to 9 an alarm, 254 the countdown's end, 255 the hourly chime.
constexpr int CountdownEventId = 254;
constexpr int ChimeEventId = 255;
constexpr int NoEventId = -1;

// "Corvmgr.exe" in the folder Corvane under AppDataDir, as the notifications name it.
extern WCHAR ManagerPath[MAX_PATH];
// Builds ManagerPath from AppDataDir. A folder too long for the path leaves it empty,
// which the service refuses, rather than a cut-off path that names some other file;
// false then.
bool BuildManagerPath();

// The manager's command line for an event, "/ID:<event>", as the notifications carry it
// and the manager hands it on to the main program.
constexpr int EventArgumentsCapacity = 16;
void FormatEventArguments(int id, WCHAR* arguments);

int ParseAlarmEventArg(LPCWSTR command_line);
void NextSelectedDay(int index, SYSTEMTIME* time);
DWORD SetEventNotification(int id, const SYSTEMTIME* time);
bool ScheduleAlarm(int index, const SYSTEMTIME* time, bool snooze);
void ArmAlarm(int index, HWND owner);
// Arms every enabled alarm and clears every other one, then removes the manager's
// notifications that no stored handle names (RemoveOrphanedNotifications).
void ArmAllAlarms(HWND owner);
// Removes the alarm's pending notification, as the registry names it now, and stores 0.
void ClearAlarm(int index);
// Schedules the alarm again SnoozeTime minutes from now and stores when that is, so that
// re-arming (after a clock or zone change, a start or an end of a program) keeps the snooze
// at that moment rather than putting the alarm back on its regular occurrence.
bool SnoozeAlarm(int index);
// Forgets the alarm's pending snooze: it has come, or the user has cancelled it. The
// alarm's notification is left as it is for the caller to re-arm.
void DropSnooze(int index);
void DropAllSnoozes();
// Whether any alarm has a snooze pending.
bool HasPendingSnooze();
bool ScheduleCountdown(HWND owner);
// After a change of the time or the zone: the running countdown's notification, under the
// same handle, ends at the moment it was due (at once when the clock has moved past it).
void RearmCountdown();
void ClearCountdown();
bool ScheduleChime(HWND owner);
void ClearChime();
int FindNextAlarm(SYSTEMTIME* time);
