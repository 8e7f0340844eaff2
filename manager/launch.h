// Starting the main program and the chime player from the install folder.
#pragma once

#include "corv/types.h"

// Starts Corvane with the command line (or none); with the delay flag it first waits as
// long as the event calls for (1 s for the countdown and the chime, 3 s for an alarm).
void LaunchMain(LPCWSTR command_line, bool delay, int event_id);
void LaunchChime();

// The wait before an event reaches the main program: 1 s for the countdown's end and
// the chime, 3 s for an alarm, so the device is fully awake when it rings.
DWORD EventDelay(int event_id);
