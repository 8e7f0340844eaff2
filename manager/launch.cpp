#include "manager/launch.h"

#include "core/schedule.h"
#include "core/settings_store.h"
#include "core/waits.h"
#include "corv/datetime.h"
#include "corv/files.h"
#include "corv/process.h"
#include "corv/text.h"
#include "corv/window.h"

namespace {

constexpr int StartAttempts = 6;
constexpr DWORD StartRetryWait = 500;

// Six attempts 500 ms apart; then the user is told.
void StartWithRetries(LPCWSTR path, LPCWSTR command_line) {
  // No wait follows the last attempt, so a failing start sleeps 5 × 500 ms = 2.5 s before the
  // message.
  for (int attempt = 1; attempt <= StartAttempts; ++attempt) {
    WCHAR line[1024] = {0};
    // CreateProcessW may write into its command line, so each attempt gets a fresh copy, cut to
    // 1023 characters.
    if (command_line != nullptr) lstrcpynW(line, command_line, 1024);
    PROCESS_INFORMATION information{};
    if (CreateProcessW(path, command_line != nullptr ? line : nullptr, nullptr, nullptr, FALSE,
                       CREATE_NEW_CONSOLE, nullptr, nullptr, nullptr, &information)) {
      // Closing the handles leaves the started program running.
      CloseHandle(information.hThread);
      CloseHandle(information.hProcess);
      return;
    }
    if (attempt < StartAttempts) Sleep(StartRetryWait);
  }
  WCHAR message[MAX_PATH + 32];
  wnsprintfW(message, MAX_PATH + 32, u"Can't launch %s!", path);
  MessageBoxW(nullptr, message, u"Error", MB_ICONERROR);
}

void ProgramPath(LPCWSTR file_name, WCHAR* path) {
  wnsprintfW(path, MAX_PATH, u"%s\\%s", Settings.InstallDir, file_name);
}

}  // namespace

DWORD EventDelay(int event_id) {
  return event_id == CountdownEventId || event_id == ChimeEventId ? 1000 : 3000;
}

void WaitEventDelay(int event_id, DWORD taken_tick) {
  SleepRestOf(EventDelay(event_id), taken_tick);
}

void LaunchMain(LPCWSTR command_line, bool delay, int event_id, DWORD taken_tick) {
  if (!InstallDirFound) LoadSettings();
  WCHAR path[MAX_PATH];
  ProgramPath(u"Corvane.exe", path);
  if (delay) WaitEventDelay(event_id, taken_tick);
  StartWithRetries(path, command_line);
}

void LaunchChime() {
  WCHAR path[MAX_PATH];
  ProgramPath(u"Chime.exe", path);
  StartWithRetries(path, nullptr);
}
