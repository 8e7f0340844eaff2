// Corvmgr: the notification service starts it with "/ID:<event>" when an alarm, the
// countdown's end or the chime is due, and the system starts it after a change of the
// time or the zone. It wakes the device and hands the event on; after its first event it
// stays resident with a hidden window that later instances hand their events to.
#include "core/alarm_store.h"
#include "core/orphan_notifications.h"
#include "core/program_messages.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "core/start_up_mutex.h"
#include "corv/datetime.h"
#include "corv/entry.h"
#include "corv/notify.h"
#include "corv/power.h"
#include "corv/text.h"
#include "manager/launch.h"
#include "manager/manager_window.h"

namespace {

void WakeDevice() { SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE); }

bool IsTimeChange(LPCWSTR command_line) {
  return command_line != nullptr && (lstrcmpW(command_line, APP_RUN_AFTER_TIME_CHANGE) == 0 ||
                                     lstrcmpW(command_line, APP_RUN_AFTER_TZ_CHANGE) == 0);
}

// Hands the event to the resident manager and stays a little, as the resident one starts
// passing it on.
int HandToResidentManager(HWND resident, int event_id, bool has_event) {
  SetForegroundWindow(resident);
  if (!has_event) return 0;
  SendMessageW(resident, WM_ALARM_EVENT, static_cast<WPARAM>(event_id), 0);
  Sleep(event_id == CountdownEventId ? 1000 : 2000);
  return 0;
}

// Without an event and with no main program, the manager keeps the alarms and the chime
// armed. It stores the new chime handle alone, so the other programs can still reach
// that notification while the user's chime choice stays as the user left it.
void RearmEverything(HWND owner) {
  ArmAllAlarms(owner);
  if (Settings.Chime) {
    ScheduleChime(nullptr);
  } else {
    ClearChime();
  }
  SaveChimeHandle();
  // Once more, now that the chime's new handle is stored.
  RemoveOrphanedNotifications();
}

// After a change of the time or the zone every alarm, the hourly chime and the countdown's
// end are due at a new local time: left as they were, a chime would sound at once or hours
// late, and a countdown would end early or late by the change of the zone.
int RearmAfterTimeChange() {
  LoadSettings();
  if (!CreateAlarmTable()) return 0;
  ResetAlarms();
  LoadAlarms();
  RearmEverything(nullptr);
  RearmCountdown();
  FreeAlarmTable();
  // The main program reads the chime's new handle, so that it does not write back the old.
  if (HWND main = FindWindowW(MainWindowName, MainWindowName)) {
    PostMessageW(main, WM_CHIME_CHANGED, 0, 0);
  }
  return 0;
}

// The manager's own path is the one the notifications name.
void RegisterForTimeChanges() {
  if (!BuildManagerPath()) return;
  CeRunAppAtEvent(ManagerPath, NOTIFICATION_EVENT_NONE);
  CeRunAppAtEvent(ManagerPath, NOTIFICATION_EVENT_TIME_CHANGE);
  CeRunAppAtEvent(ManagerPath, NOTIFICATION_EVENT_TZ_CHANGE);
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR command_line, int) {
  // The event's delay runs from here: waking the device and loading the alarms happen
  // within it.
  DWORD taken_tick = GetTickCount();
  int event_id = ParseAlarmEventArg(command_line);

  // 1. The hourly chime goes straight to the chime player.
  if (event_id == ChimeEventId) {
    WakeDevice();
    LoadSettingDefaults();
    LaunchChime();
    return 0;
  }

  // 2. and 3.
  bool has_event = event_id >= 0;
  if (has_event) {
    WakeDevice();
  } else if (IsTimeChange(command_line)) {
    return RearmAfterTimeChange();
  }

  // 4. A resident manager takes the event. The look and the making of the resident window
  // are one step for the device's managers: two events due at once start two managers,
  // and only one may become resident.
  HANDLE startUp = TakeStartUpMutex(ManagerWindowName);
  if (HWND resident = FindWindowW(ManagerWindowName, ManagerWindowName)) {
    GiveBackStartUpMutex(startUp);
    return HandToResidentManager(resident, event_id, has_event);
  }

  // 5. and 6. This instance becomes the resident manager.
  HWND window = RegisterManagerClass(instance) ? CreateManagerWindow(instance) : nullptr;
  GiveBackStartUpMutex(startUp);
  if (window == nullptr) return 0;
  LoadSettings();
  if (!CreateAlarmTable()) return 0;
  ResetAlarms();
  LoadAlarms();

  // 7. An event goes on to the main program; without one, and with no main program to
  // keep them, the manager re-arms the alarms and the chime.
  if (has_event) {
    ForwardEventToMain(event_id, taken_tick);
  } else if (FindWindowW(MainWindowName, MainWindowName) == nullptr) {
    RearmEverything(window);
  }

  // 8. and 9.
  RegisterForTimeChanges();

  // 10.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) == 1) DispatchMessageW(&message);
  FreeAlarmTable();
  return static_cast<int>(message.wParam);
}
