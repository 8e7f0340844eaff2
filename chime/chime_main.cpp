// Chime: the alarm manager starts it, without a command line, each time the hourly chime's
// notification fires. It plays the chime unless the alarms are silenced, registers the
// next chime (or removes it when the chime was switched off), stores its handle alone and
// tells a running main program. It has no window; it runs once and ends with 0.
#include "app/sound/sound.h"
#include "core/alarm_store.h"
#include "core/orphan_notifications.h"
#include "core/program_messages.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "corv/datetime.h"
#include "corv/entry.h"
#include "corv/files.h"
#include "corv/text.h"
#include "corv/window.h"

namespace {

constexpr WCHAR BuiltInChime[] = u"CBell.wav";
constexpr DWORD EndPollInterval = 200;
// The longest the chime player waits for the sound's end. An output that stalls or goes
// away never reports the end; the next chime must be registered all the same.
constexpr DWORD LongestChimeWait = 30000;

bool FileExists(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// 2. The chosen sound, else the built-in one; the user is told when neither is there.
void PlayChime() {
  WCHAR builtIn[MAX_PATH];
  wnsprintfW(builtIn, MAX_PATH, u"%s\\sounds\\%s", Settings.InstallDir, BuiltInChime);

  // a. The comparison is exact: "cbell.wav" names a file of the user's.
  LPCWSTR sound = builtIn;
  if (Settings.ChimeSound[0] != u'\0' && lstrcmpW(Settings.ChimeSound, BuiltInChime) != 0) {
    sound = Settings.ChimeSound;
  }

  // b. A chosen file that was deleted falls back without a message.
  if (!FileExists(sound)) sound = builtIn;
  if (!FileExists(sound)) {
    WCHAR message[MAX_PATH + 96];
    wnsprintfW(message, MAX_PATH + 96,
               u"Can't find the chime sound file %s.  Please select a valid sound file.", builtIn);
    MessageBoxW(nullptr, message, u"Error", MB_ICONERROR);
    return;
  }

  // c. The end handler sets the flag on the engine's thread.
  if (!ChimePlay(sound)) return;
  for (DWORD waited = 0; !ChimeEnded.load() && waited < LongestChimeWait;
       waited += EndPollInterval) {
    Sleep(EndPollInterval);
  }
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  // 1. and 2.
  LoadSettings();
  if (!Settings.Silenced) PlayChime();

  // 3. to 5. The alarm table finds the application-data folder the notification names
  // the manager by; its records stay at their defaults. The main program may have
  // replaced the chime while this one played.
  bool table = CreateAlarmTable();
  if (table) ResetAlarms();
  ReloadChimeHandle();
  if (Settings.Chime) {
    ScheduleChime(nullptr);
  } else {
    ClearChime();
  }

  // 6. and 7. Only the handle: the user may have changed the chime's sound meanwhile.
  SaveChimeHandle();
  if (table) RemoveOrphanedNotifications();
  FreeAlarmTable();
  if (HWND mainWindow = FindWindowW(MainWindowName, MainWindowName)) {
    PostMessageW(mainWindow, WM_CHIME_CHANGED, 0, 0);
  }
  return 0;
}
