// The wait cursor during long work on the user-interface thread.
#include "app/shell/wait_cursor.h"

HCURSOR ShowWaitCursor() { return SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }

void RestoreCursor(HCURSOR previous) { SetCursor(previous); }
