#include "app/shell/menu_items.h"

#include "app/resources/command_ids.h"
#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/sound/sleep_player.h"
#include "app/sound/sleep_state.h"
#include "core/settings_store.h"
#include "corv/shell_ui.h"

namespace {

UINT Enabled(bool enabled) { return MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED); }
UINT Checked(bool checked) { return MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED); }

}  // namespace

HMENU MainWindowMenu() {
  if (MenuBar == nullptr) return nullptr;
  return reinterpret_cast<HMENU>(SendMessageW(MenuBar, SHCMBM_GETMENU, 0, 0));
}

void InitMainMenuPopup(HMENU popup) {
  const bool clock = OperatingMode == ModeClock;
  const bool sleep = OperatingMode == ModeSleep;
  const bool countdown = OperatingMode == ModeCountdown;
  // Items of other popups are not found in this one, and are left alone.
  EnableMenuItem(popup, CommandCancelSnooze, Enabled(SnoozePending != 0));
  for (UINT command : {CommandSleep, CommandCountdown, CommandGeneralSettings, CommandSnoozeTime,
                       CommandAlarmSettings}) {
    EnableMenuItem(popup, command, Enabled(clock));
  }
  EnableMenuItem(popup, CommandSleepPrevious, Enabled(sleep && SleepCurrent != SleepHead));
  EnableMenuItem(popup, CommandSleepNext,
                 Enabled(sleep && SleepCurrent != nullptr && SleepCurrent->Next != nullptr));
  EnableMenuItem(popup, CommandSleepStop, Enabled(sleep));
  EnableMenuItem(popup, CommandSleepPause, Enabled(sleep));
  CheckMenuItem(popup, CommandSleepPause, Checked(sleep && SleepPaused != 0));
  EnableMenuItem(popup, CommandEndCountdown, Enabled(countdown));
  CheckMenuItem(popup, CommandSilenceAll, Checked(Settings.Silenced == 1));
}

void ShowSilencedCheck() {
  if (IsOsVersion5) return;
  CheckMenuItem(MainWindowMenu(), CommandSilenceAll, Checked(Settings.Silenced == 1));
}
