// The wait cursor around work that keeps the user-interface thread busy (a folder scan):
//
//   HCURSOR previous = ShowWaitCursor();
//   list = ScanForSounds(dialog, wantPlayLists);
//   RestoreCursor(previous);
#pragma once

#include "corv/window.h"

// Shows the wait cursor at once and returns the cursor it replaced, for RestoreCursor.
HCURSOR ShowWaitCursor();
// Makes the cursor from before ShowWaitCursor current again.
void RestoreCursor(HCURSOR previous);
