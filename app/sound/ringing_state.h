// What the ringing dialogs share with the code that opens them.
#pragma once

#include "corv/types.h"

// Index (0 to 9) in AlarmTable of the alarm that rings; set by the opener of the alarm
// ringing dialog, read by RingPlay and RingClose for the alarm's volume.
extern LONG RingingAlarmIndex;
