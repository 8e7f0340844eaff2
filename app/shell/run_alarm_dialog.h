// The alarm settings, opened from the menu of either flavour.
#pragma once

// Opens the alarm dialog over the main window, then ends a pending snooze (the dialog
// re-arms every alarm on OK) and saves the settings.
void RunAlarmDialog();
