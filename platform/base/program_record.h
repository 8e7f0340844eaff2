// run/programs/<pid> holds the host executable of each running device program, so that
// `corv stop` ends exactly these processes and checks a pid was not reused first.
// A program records itself at start; whoever starts a program records it too, the moment
// the spawn returns, so a program started just before its parent ends is never missed by
// a `corv stop` that has already seen the parent go.
#pragma once

#include <sys/types.h>

#include <string>

namespace corv {

// Writes the record of a running process. Nothing is written when the device's run folder
// has gone (a removed device is never made again). Returns the record's path, or "".
std::string record_program(pid_t pid);

}  // namespace corv
