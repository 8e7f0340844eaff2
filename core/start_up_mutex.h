// One start-up at a time for the copies of a program on the device. A program looks for a
// running copy's window and, finding none, makes its own; two starts at the same moment
// (two alarms of one minute) would both find none. Held from before the look until the
// window is made, the mutex makes the two one step.
#pragma once

#include "corv/types.h"

// Waits for the program's start-up mutex; null when the device could not make it (the
// start then goes on unguarded, as before).
HANDLE TakeStartUpMutex(LPCWSTR program_name);
// Gives the mutex back and closes it; null does nothing.
void GiveBackStartUpMutex(HANDLE mutex);
