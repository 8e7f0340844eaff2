// What the ringing dialogs share with the code that opens them.
#pragma once

#include "corv/types.h"

// Index (0 to 9) in AlarmTable of the alarm that rings; set by the opener of the alarm
// ringing dialog, read by RingPlay and RingClose for the alarm's volume.
extern LONG RingingAlarmIndex;
// Set by the alarm settings dialog while its test ring runs: a snooze then schedules
// nothing. Cleared by the alarm event handling before a real ring.
extern BYTE RingIsTest;
// Set by the alarm ringing dialog when the time limit ended the ring; the alarm event
// handling clears it before each ring and tells the user afterwards.
extern BYTE MaxTimeReached;
// The path the ringing dialogs play, shared by both.
extern WCHAR RingSoundPath[MAX_PATH];
