// Starting the main program and the chime player from the install folder.
#pragma once

#include "corv/types.h"

// Starts Corvane with the command line (or none); with the delay flag it first waits
// until the event's delay (1 s for the countdown and the chime, 3 s for an alarm) has
// passed since the manager took the event, at the tick count taken_tick.
void LaunchMain(LPCWSTR command_line, bool delay, int event_id, DWORD taken_tick);
void LaunchChime();

// The wait before an event reaches the main program: 1 s for the countdown's end and
// the chime, 3 s for an alarm, so the device is fully awake when it rings.
DWORD EventDelay(int event_id);
// Sleeps what is left of the event's delay since taken_tick: the manager's own start-up
// and loading run within the delay, not before it.
void WaitEventDelay(int event_id, DWORD taken_tick);
