// The programs' prescribed waits, counted from a moment already past, so that work done
// since that moment runs within the wait instead of before it.
#pragma once

#include "corv/types.h"

// Sleeps what is left of wait milliseconds since the tick count since_tick (nothing when
// they have passed already).
void SleepRestOf(DWORD wait, DWORD since_tick);
