#include "app/shell/run_alarm_dialog.h"

#include "app/dialogs/alarm_dialog.h"
#include "app/dialogs/dialog_frame.h"
#include "app/resources/dialog_ids.h"
#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "corv/window.h"

void RunAlarmDialog() {
  DrawMenuBar(MainWindow);
  // The result is not needed: the dialog saves and re-arms the alarms itself on OK.
  RunDialogTemplate(DialogAlarmSettings, MainWindow, AlarmDialog);
  DrawMenuBar(MainWindow);
  // Re-arming keeps a pending snooze, which stays there to be cancelled.
  SetSnoozePending(HasPendingSnooze());
  SaveSettings();
}
