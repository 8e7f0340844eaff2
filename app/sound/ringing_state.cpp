#include "app/sound/ringing_state.h"

LONG RingingAlarmIndex = 0;
