// run/programs/<pid> holds the host executable of each running device program, so that
// `corv stop` ends exactly these processes and checks a pid was not reused first.
// A program records itself at start; whoever starts a program records it too, the moment
// the spawn returns, so a program started just before its parent ends is never missed by
// a `corv stop` that has already seen the parent go.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace corv {

// Writes the record of a running process. Nothing is written when the device's run folder
// has gone (a removed device is never made again). Returns the record's path, or "".
std::string record_program(pid_t pid);

// A process recorded by the device: its pid, the executable it recorded, and the record
// to remove once it has ended (empty for one that keeps its own, such as the service).
struct RecordedProcess {
  pid_t pid = 0;
  std::string executable;
  std::filesystem::path record;
};

// The host executable a process runs, "" when it has ended (or is a zombie).
std::string executable_of(pid_t pid);

// Whether the pid still runs the recorded program: a pid the system has given to another
// process since is never signalled.
bool still_runs(const RecordedProcess& process);

// The recorded programs that still run. Records of programs that ended without tidying up
// are removed.
std::vector<RecordedProcess> running_programs();

}  // namespace corv
