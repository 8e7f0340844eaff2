/*
 * Defines the state shared around a ring; flags start clear, path empty.
 */
#include "app/sound/ringing_state.h"

LONG RingingAlarmIndex = 0;
BYTE RingIsTest = 0;
BYTE MaxTimeReached = 0;
WCHAR RingSoundPath[MAX_PATH];
