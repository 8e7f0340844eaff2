// The resident manager's hidden window "Corvmgr", to which later instances hand their
// events.
#pragma once

#include "corv/window.h"

bool RegisterManagerClass(HINSTANCE instance);
HWND CreateManagerWindow(HINSTANCE instance);
// Passes an event on to the main program: posted to its window after the event's delay,
// or a start of Corvane with "/ID:<event>" when it does not run. The manager's start and
// its window procedure both hand events on through it; the delay counts from taken_tick,
// the tick count when the manager took the event.
void ForwardEventToMain(int event_id, DWORD taken_tick);
