// The main window's commands: one table from command id to what it does, for the menus of
// both flavours and the older flavour's toolbar.
#pragma once

#include "corv/window.h"

// Runs the command; false for an id the table does not know (the caller passes those to
// the default procedure).
bool RunMainCommand(HWND window, UINT command);
// Silences every alarm, or lets them ring again: the alarms are re-armed (their
// notifications stay and still fire), the older flavour's check mark follows and the
// settings are saved.
void SetSilenced(bool flag);
// The alarm manager keeps no icon in this system: a resident one is closed so that it
// reads the new settings when it next starts.
void SyncAlarmManager();
// Starts a device program (the help viewer, the control panel) and lets it run; a failure
// is not reported.
void StartProgram(LPCWSTR path, LPCWSTR command_line);
