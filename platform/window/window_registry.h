// The device-wide list of top-level windows, so that FindWindowW sees every process's.
//
// In device_run_folder()/windows/ (mode 0700) each process with windows keeps:
//   <pid>          its socket (peer_link.h)
//   <pid>.lock     held with flock(LOCK_EX) while the process lives
//   <pid>.windows  its top-level windows, one "handle<TAB>class<TAB>title" line each
//                  (UTF-8, '%', tab and line breaks as %XX), replaced by rename
// A reader that can take <pid>.lock knows the process is gone and removes its files.
// "foreground" holds the handle of the device's foreground window.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "corv/window.h"

namespace corv::window {

struct TopLevelEntry {
  uintptr_t handle = 0;
  std::u16string class_name;
  std::u16string title;
};

// The folder, created with mode 0700 when missing.
std::filesystem::path windows_folder();
// Takes this process's lock so others see it live; false when the folder is unusable.
bool claim_process_entry();
// Replaces this process's list.
void write_process_entry(const std::vector<TopLevelEntry>& entries);
// Removes this process's files (at exit).
void remove_process_entry();
// Whether a process of the device with windows is alive; cleans up after a dead one.
bool process_alive(pid_t process);
// The top-level windows of every other live process, by ascending pid.
std::vector<TopLevelEntry> other_processes_windows();
bool foreign_window_listed(HWND window);

void write_foreground(HWND window);
HWND read_foreground();

}  // namespace corv::window
