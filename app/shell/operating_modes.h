// The main window's operating modes (ModeClock, ModeSleep, ModeCountdown in
// program_state.h), the switches between them, the snooze state and the work each mode
// does once a second.
#pragma once

#include "corv/types.h"

// A snooze was chosen and has neither rung nor been cancelled: the cancel-snooze command
// is offered.
extern BYTE SnoozePending;

// Destroys the current mode's text lines, switches and makes the new mode's; in the older
// flavour also enables or grays the commands the mode forbids. Other values do nothing.
void SetOperatingMode(LONG mode);
// Leaves sleep mode (the player stops and the engine's user goes); nothing in another mode.
void StopSleepMode();
// Countdown = 0 in any mode; in countdown mode also removes its notification, saves and
// returns to the clock.
void EndCountdownMode();
void SetSnoozePending(bool flag);
// Leaves sleep mode when the list has ended or a timed sleep has less than a minute left.
void CheckSleepEnd();
// The main window's timer, after the clock face: the end of a timed sleep and keeping the
// device awake while the player plays or a countdown wants it.
void RunModeSecondWork();
