// The entry of the main program: one copy runs; a second start hands its event to it.
#include "app/resources/program_resources.h"
#include "app/resources/string_ids.h"
#include "app/shell/clock_face.h"
#include "app/shell/main_window.h"
#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/sound/sound.h"
#include "core/alarm_store.h"
#include "core/program_messages.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "core/start_up_mutex.h"
#include "corv/controls.h"
#include "corv/entry.h"
#include "corv/resources.h"

namespace {

// Step 5: a copy already runs. Bring it (and an open dialog of it) forward and hand it the
// event.
bool HandOverToRunningCopy(int event_id) {
  HWND running = FindWindowW(MainClassName, MainWindowTitle);
  if (running == nullptr) return false;
  SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | 1));
  if (event_id >= 0) {
    PostMessageW(running, WM_ALARM_EVENT, static_cast<WPARAM>(event_id), 0);
  }
  return true;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPWSTR command_line, int) {
  RegisterProgramResources();

  // 1. to 4.
  IsOsVersion5 = IsOsVersion5Test() ? 1 : 0;
  int event_id = ParseAlarmEventArg(command_line);
  ScreenClass = GetScreenClass();
  LoadStringW(instance, StringClassName, MainClassName, ClassNameCapacity);
  LoadStringW(instance, StringWindowTitle, MainWindowTitle, ClassNameCapacity);

  // 5. The look for a running copy and the making of our window are one step for the
  // device's copies, so two starts at once cannot both run.
  HANDLE startUp = TakeStartUpMutex(MainWindowTitle);
  if (HandOverToRunningCopy(event_id)) {
    GiveBackStartUpMutex(startUp);
    return 1;
  }

  // 6. The alarm dialog's date and time picker.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES};
  InitCommonControlsEx(&controls);

  // 7. and 8.
  bool created =
      (previous_instance != nullptr || RegisterMainClass(instance)) && CreateMainWindow(instance);
  GiveBackStartUpMutex(startUp);
  if (!created) return 0;

  // 9.
  SoundOpenCount = 0;
  ShuttingDown = FALSE;
  ReloadOnActivate = FALSE;
  AlarmRinging = 0;

  // A ring that never ended left the device at its alarm's level.
  RestoreVolumeAfterCrashedRing();

  // 10. A snooze registered before this start is still pending, and can be cancelled.
  SetSnoozePending(HasPendingSnooze());

  // 11. A plain start re-arms every alarm (a snooze stays where it is); a start for an
  // event handles it from the queue and leaves the registered notifications alone.
  if (event_id < 0) {
    ArmAllAlarms(MainWindow);
  } else {
    PostMessageW(MainWindow, WM_ALARM_EVENT, static_cast<WPARAM>(event_id), 0);
  }

  // 12. to 14. The first update after the reset draws every digit.
  PostMessageW(MainWindow, WM_PAINT, 0, 0);
  ResetClockCache();
  SetTimer(MainWindow, ClockTimerId, ClockTimerPeriod, nullptr);

  // 16. Messages are not translated.
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) == 1) DispatchMessageW(&message);

  // 17. Leaving keeps the alarms ringing through the manager.
  SaveSettings();
  ArmAllAlarms(nullptr);
  FreeClockFace();
  FreeAlarmTable();
  return static_cast<int>(message.wParam);
}
