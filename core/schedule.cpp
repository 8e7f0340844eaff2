#include "core/schedule.h"

#include "core/alarm_store.h"
#include "core/orphan_notifications.h"
#include "core/program_texts.h"
#include "core/settings_store.h"
#include "core/time_math.h"
#include "corv/notify.h"
#include "corv/text.h"

WCHAR ManagerPath[MAX_PATH];

namespace {

constexpr LONGLONG ChimeOffsetUnits = 3601 * UnitsPerSecond;
constexpr LONGLONG CountdownDisplayOffsetUnits = 59 * UnitsPerSecond;

HNOTIFICATION AsNotification(DWORD handle) {
  return reinterpret_cast<HNOTIFICATION>(static_cast<uintptr_t>(handle));
}

DWORD AsHandleValue(HNOTIFICATION notification) {
  return static_cast<DWORD>(reinterpret_cast<uintptr_t>(notification));
}

// An alarm of this process's table: the table exists and the index is an alarm's.
bool HasAlarm(int index) { return AlarmTable != nullptr && IsAlarmIndex(index); }

// The trigger starts the manager with the event's id, and lasts MaxTime minutes.
struct Trigger {
  WCHAR arguments[EventArgumentsCapacity];
  CE_NOTIFICATION_TRIGGER record;
  CE_USER_NOTIFICATION notification;
};

void FillTrigger(Trigger* trigger, int id, const SYSTEMTIME& start) {
  BuildManagerPath();
  FormatEventArguments(id, trigger->arguments);
  trigger->record = CE_NOTIFICATION_TRIGGER{};
  trigger->record.dwSize = CE_NOTIFICATION_TRIGGER_SIZE;
  trigger->record.dwType = CNT_TIME;
  trigger->record.dwEvent = 0;
  trigger->record.lpszApplication = ManagerPath;
  trigger->record.lpszArguments = trigger->arguments;
  trigger->record.stStartTime = start;
  trigger->record.stEndTime = start;
  AddToSystemTime(&trigger->record.stEndTime,
                  static_cast<LONGLONG>(Settings.MaxTime) * UnitsPerMinute);
  trigger->notification = CE_USER_NOTIFICATION{};
}

void ReportNotSet(HWND owner) {
  if (owner != nullptr) SetForegroundWindow(owner);
  MessageBoxW(owner, AlarmNotSetText, u"Corvane", MB_ICONERROR);
}

// The alarm's next hour and minute counted from now: today when still ahead, else
// tomorrow (an alarm set for the current minute is due tomorrow).
SYSTEMTIME NextHourAndMinute(const Alarm& alarm) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  if (alarm.AThour < now.wHour || (alarm.AThour == now.wHour && alarm.ATmin <= now.wMinute)) {
    AddToSystemTime(&now, UnitsPerDay);
  }
  now.wHour = static_cast<WORD>(alarm.AThour);
  now.wMinute = static_cast<WORD>(alarm.ATmin);
  now.wSecond = 0;
  now.wMilliseconds = 0;
  return now;
}

// The local time of a universal one, on the device's clock and in its zone.
SYSTEMTIME LocalTimeOf(LONGLONG universal) {
  const FILETIME moment = FileTimeFromUnits(universal);
  FILETIME local{};
  SYSTEMTIME time{};
  if (!FileTimeToLocalFileTime(&moment, &local) || !FileTimeToSystemTime(&local, &time)) {
    GetLocalTime(&time);
  }
  return time;
}

// The local time at which the alarm's pending snooze is due, in the zone of now; false
// when none is pending. One that the clock has moved past is due now.
bool PendingSnoozeTime(int index, SYSTEMTIME* due) {
  const LONGLONG universal = ReadSnoozeDue(index);
  if (universal == 0) return false;
  if (universal > UniversalNowUnits()) {
    *due = LocalTimeOf(universal);
  } else {
    GetLocalTime(due);
  }
  return true;
}

void RearmOrClear(int index, HWND owner) {
  if (AlarmTable[index].AlarmOn) {
    ArmAlarm(index, owner);
  } else {
    ClearAlarm(index);
  }
}

void RemoveNotification(DWORD* handle) {
  if (*handle == 0) return;
  CeClearUserNotification(AsNotification(*handle));
  *handle = 0;
}

}  // namespace

bool BuildManagerPath() {
  WCHAR path[2 * MAX_PATH];
  wnsprintfW(path, 2 * MAX_PATH, u"%s\\Corvane\\%s", AppDataDir, u"Corvmgr.exe");
  if (lstrlenW(path) >= MAX_PATH) {
    ManagerPath[0] = 0;
    return false;
  }
  lstrcpyW(ManagerPath, path);
  return true;
}

void FormatEventArguments(int id, WCHAR* arguments) {
  wnsprintfW(arguments, EventArgumentsCapacity, u"/ID:%d", id);
}

int ParseAlarmEventArg(LPCWSTR command_line) {
  if (command_line == nullptr || wcsncmp(command_line, u"/ID:", 4) != 0) return NoEventId;
  return static_cast<int>(wcstol(command_line + 4, nullptr, 10));
}

void NextSelectedDay(int index, SYSTEMTIME* time) {
  if (!HasAlarm(index) || time == nullptr) return;
  DWORD mask = AlarmTable[index].Days;
  int day = time->wDayOfWeek;
  if ((mask >> day) & 1) return;
  int shift = 0;
  for (int distance = 1; distance <= 6; ++distance) {
    if ((mask >> ((day + distance) % 7)) & 1) {
      shift = distance;
      break;
    }
  }
  AddToSystemTime(time, shift * UnitsPerDay);
}

DWORD SetEventNotification(int id, const SYSTEMTIME* time) {
  Trigger trigger;
  FillTrigger(&trigger, id, *time);
  return AsHandleValue(CeSetUserNotificationEx(nullptr, &trigger.record, &trigger.notification));
}

bool ScheduleAlarm(int index, const SYSTEMTIME* time, bool snooze) {
  if (!HasAlarm(index) || time == nullptr) return false;
  Alarm& alarm = AlarmTable[index];

  // 1. A regular occurrence moves to the next selected weekday; a snooze keeps its time.
  SYSTEMTIME due = *time;
  if (!snooze) {
    if (alarm.Days == 0) return false;
    NextSelectedDay(index, &due);
  }

  // 2. The trigger, from due to due plus MaxTime.
  Trigger trigger;
  FillTrigger(&trigger, index, due);

  // 3. Another program may have replaced the notification since this one last looked.
  ReloadAlarmHandle(index, &alarm);

  // 4. and 5. Replace the pending notification; if it has fired or gone, make a new one.
  HNOTIFICATION handle = CeSetUserNotificationEx(AsNotification(alarm.AlarmHandle), &trigger.record,
                                                 &trigger.notification);
  if (handle == nullptr) {
    handle = CeSetUserNotificationEx(nullptr, &trigger.record, &trigger.notification);
  }

  // The handle is stored first and alone, so an end between the two steps leaves at most
  // a notification that the next re-arm finds unnamed and removes.
  alarm.AlarmHandle = AsHandleValue(handle);
  SaveAlarmHandle(index);
  return alarm.AlarmHandle != 0;
}

void ArmAlarm(int index, HWND owner) {
  if (!HasAlarm(index)) return;
  SYSTEMTIME due{};
  const bool snooze = PendingSnoozeTime(index, &due);
  if (!snooze) due = NextHourAndMinute(AlarmTable[index]);
  if (!ScheduleAlarm(index, &due, snooze)) ReportNotSet(owner);
}

void ArmAllAlarms(HWND owner) {
  if (AlarmTable == nullptr) return;
  for (int index = 0; index < AlarmCount; ++index) RearmOrClear(index, owner);
  // The user may have changed an alarm while this program armed it from an older copy
  // (the manager's re-arm runs beside the user's edits). The user's program stores the
  // change before it arms, so a change not seen here is armed by that program after this
  // one; a change seen here is armed again here.
  for (int index = 0; index < AlarmCount; ++index) {
    if (ReloadAlarmSchedule(index)) RearmOrClear(index, owner);
  }
  // After this program's own re-arm, so that what it has just registered is named.
  RemoveOrphanedNotifications();
}

void ClearAlarm(int index) {
  if (!HasAlarm(index)) return;
  DropSnooze(index);  // an alarm switched off rings no snooze either
  // Another program may have registered a newer notification since this one last looked.
  ReloadAlarmHandle(index, &AlarmTable[index]);
  if (AlarmTable[index].AlarmHandle == 0) return;
  RemoveNotification(&AlarmTable[index].AlarmHandle);
  SaveAlarmHandle(index);
}

bool SnoozeAlarm(int index) {
  if (!HasAlarm(index)) return false;
  // Stored first, so that a re-arm from now on keeps the snooze.
  const LONGLONG universal =
      UniversalNowUnits() + static_cast<LONGLONG>(Settings.SnoozeTime) * UnitsPerMinute;
  SaveSnoozeDue(index, universal);
  SYSTEMTIME due = LocalTimeOf(universal);
  // ScheduleAlarm reloads the stored handle, normally the one that has just fired, so the
  // service is first asked to replace that one.
  AlarmTable[index].AlarmHandle = 0;
  return ScheduleAlarm(index, &due, true);
}

void DropSnooze(int index) {
  if (IsAlarmIndex(index) && ReadSnoozeDue(index) != 0) SaveSnoozeDue(index, 0);
}

void DropAllSnoozes() {
  for (int index = 0; index < AlarmCount; ++index) DropSnooze(index);
}

bool HasPendingSnooze() {
  for (int index = 0; index < AlarmCount; ++index) {
    if (ReadSnoozeDue(index) != 0) return true;
  }
  return false;
}

bool ScheduleCountdown(HWND owner) {
  // 1. and 2. Due CountdownTime minutes from now; the face counts down to 59 s later.
  Settings.CountdownDueUniversal =
      UniversalNowUnits() + static_cast<LONGLONG>(Settings.CountdownTime) * UnitsPerMinute;
  SYSTEMTIME due = LocalTimeOf(Settings.CountdownDueUniversal);
  FILETIME due_units{};
  SystemTimeToFileTime(&due, &due_units);
  Settings.CountdownFinish =
      FileTimeFromUnits(FileTimeUnits(due_units) + CountdownDisplayOffsetUnits);

  // 3. and 4.
  RemoveNotification(&Settings.CountdownHandle);
  Settings.CountdownHandle = SetEventNotification(CountdownEventId, &due);
  if (Settings.CountdownHandle != 0) return true;
  ReportNotSet(owner);
  return false;
}

void RearmCountdown() {
  if (!Settings.Countdown || Settings.CountdownHandle == 0 || Settings.CountdownDueUniversal == 0) {
    return;
  }
  SYSTEMTIME due{};
  if (Settings.CountdownDueUniversal > UniversalNowUnits()) {
    due = LocalTimeOf(Settings.CountdownDueUniversal);
  } else {
    GetLocalTime(&due);
  }
  Trigger trigger;
  FillTrigger(&trigger, CountdownEventId, due);
  // Replacing keeps the handle that the other programs hold; one that has fired is left.
  CeSetUserNotificationEx(AsNotification(Settings.CountdownHandle), &trigger.record,
                          &trigger.notification);
}

void ClearCountdown() { RemoveNotification(&Settings.CountdownHandle); }

bool ScheduleChime(HWND owner) {
  // One second past the next full hour.
  SYSTEMTIME due{};
  GetLocalTime(&due);
  due.wMinute = 0;
  due.wSecond = 0;
  due.wMilliseconds = 0;
  AddToSystemTime(&due, ChimeOffsetUnits);

  RemoveNotification(&Settings.ChimeHandle);
  Settings.ChimeHandle = SetEventNotification(ChimeEventId, &due);
  if (Settings.ChimeHandle != 0) return true;
  ReportNotSet(owner);
  return false;
}

void ClearChime() { RemoveNotification(&Settings.ChimeHandle); }

int FindNextAlarm(SYSTEMTIME* time) {
  if (AlarmTable == nullptr) return -1;
  int found = -1;
  LONGLONG earliest = 0;
  SYSTEMTIME earliest_time{};
  for (int index = 0; index < AlarmCount; ++index) {
    if (!AlarmTable[index].AlarmOn) continue;
    SYSTEMTIME candidate = NextHourAndMinute(AlarmTable[index]);
    NextSelectedDay(index, &candidate);
    FILETIME units{};
    if (!SystemTimeToFileTime(&candidate, &units)) continue;
    if (found < 0 || FileTimeUnits(units) < earliest) {
      found = index;
      earliest = FileTimeUnits(units);
      earliest_time = candidate;
    }
  }
  if (found >= 0 && time != nullptr) *time = earliest_time;
  return found;
}
