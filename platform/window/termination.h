// A device program asked to end by the host (SIGTERM, SIGINT, SIGHUP: `corv stop`, a
// logout, Ctrl-C) closes like a program the user closes: each of its top-level windows gets
// WM_CLOSE through the message loop, so it saves what it must before it ends. A second
// request ends it at once.
#pragma once

namespace corv {

// Called once at start-up, before any thread is made.
void close_windows_on_termination();

}  // namespace corv
