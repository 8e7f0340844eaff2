// Corvmgr: the notification service starts it with "/ID:<event>" when an alarm, the
// countdown's end or the chime is due, and the system starts it after a change of the
// time or the zone. It wakes the device and hands the event on; after its first event it
// stays resident with a hidden window that later instances hand their events to.
#include "core/alarm_store.h"
#include "core/program_messages.h"
#include "core/schedule.h"
#include "core/settings_store.h"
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

// After a change of the time or the zone every alarm is due at a new moment.
int RearmAfterTimeChange() {
  LoadSettings();
  if (!CreateAlarmTable()) return 0;
  ResetAlarms();
  LoadAlarms();
  ArmAllAlarms(nullptr);
  FreeAlarmTable();
  return 0;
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
// armed. It stores the new chime handle too, so the other programs can still reach that
// notification.
void RearmEverything(HWND owner) {
  ArmAllAlarms(owner);
  if (Settings.Chime) {
    ScheduleChime(nullptr);
  } else {
    ClearChime();
  }
  SaveChimeSettings();
}

void RegisterForTimeChanges() {
  WCHAR app_data[MAX_PATH];
  lstrcpynW(app_data, AppDataDir, MAX_PATH);
  WCHAR own_path[2 * MAX_PATH];
  wnsprintfW(own_path, 2 * MAX_PATH, u"%s\\Corvane\\%s", app_data, u"Corvmgr.exe");
  if (lstrlenW(own_path) >= MAX_PATH) return;
  CeRunAppAtEvent(own_path, NOTIFICATION_EVENT_NONE);
  CeRunAppAtEvent(own_path, NOTIFICATION_EVENT_TIME_CHANGE);
  CeRunAppAtEvent(own_path, NOTIFICATION_EVENT_TZ_CHANGE);
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR command_line, int) {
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

  // 4. A resident manager takes the event.
  if (HWND resident = FindWindowW(ManagerWindowName, ManagerWindowName)) {
    return HandToResidentManager(resident, event_id, has_event);
  }

  // 5. and 6. This instance becomes the resident manager.
  if (!RegisterManagerClass(instance)) return 0;
  HWND window = CreateManagerWindow(instance);
  if (window == nullptr) return 0;
  LoadSettings();
  if (!CreateAlarmTable()) return 0;
  ResetAlarms();
  LoadAlarms();

  // 7.
  HWND main_window = FindWindowW(MainWindowName, MainWindowName);
  if (has_event && main_window != nullptr) {
    Sleep(EventDelay(event_id));
    SetForegroundWindow(main_window);
    PostMessageW(main_window, WM_ALARM_EVENT, static_cast<WPARAM>(event_id), 0);
  } else if (has_event) {
    WCHAR main_command_line[32];
    wsprintfW(main_command_line, u"/ID:%d", event_id);
    LaunchMain(main_command_line, true, event_id);
  } else if (main_window == nullptr) {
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
