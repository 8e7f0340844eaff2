// Starting programs of the device.
#pragma once

#include "corv/types.h"

constexpr DWORD CREATE_NEW_CONSOLE = 0x10;  // accepted; a device program has no console
constexpr DWORD STILL_ACTIVE = 259;         // GetExitCodeProcess while the program runs

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// Starts the program at a device path. The command line reaches the program's entry
// exactly as given. A bare name is looked for in \Windows, then in the root; ".exe" is
// added to a name without an extension. Unused arguments are there for shape and must
// be null or zero; they are ignored. The handles are closed with CloseHandle; a program
// that is never waited for is still reaped when it ends.
BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, void* process_security,
                    void* thread_security, BOOL inherit_handles, DWORD creation_flags,
                    void* environment, LPCWSTR current_folder, void* startup_info,
                    PROCESS_INFORMATION* information);
// Waits for a started program. Returns 0 when it ended, 258 (WAIT_TIMEOUT) otherwise.
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
// Takes a process or thread handle from CreateProcessW, or a mutex from CreateMutexW.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);

// A named mutex shared by every process of the device; a mutex whose owner ends is free
// again. Taken with WaitForSingleObject, given back with ReleaseMutex, closed with
// CloseHandle. GetLastError after CreateMutexW is ERROR_ALREADY_EXISTS when the name was
// made before. The attributes are there for shape and ignored.
HANDLE CreateMutexW(void* attributes, BOOL initial_owner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);
