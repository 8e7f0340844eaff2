#include "core/settings_store.h"

#include "core/registry_access.h"
#include "corv/locale_info.h"
#include "corv/text.h"

SettingsRecord Settings;
BOOL InstallDirFound = FALSE;

namespace {

constexpr WCHAR SettingsKeyPath[] = u"Software\\Marlstone\\Corvane";
constexpr WCHAR InstallRecordPath[] = u"\\Security\\AppInstall\\Marlstone Corvane";
constexpr WCHAR InstallDirFallback[] = u"\\IPSM\\Program Files\\Corvane";
// Read as 0x00BBGGRR this is blue 0, green 255, red 255.
constexpr DWORD Yellow = 0xFFFF;

void ReadCountdownFinish(HKEY key) {
  DWORD low = Settings.CountdownFinish.dwLowDateTime;
  DWORD high = Settings.CountdownFinish.dwHighDateTime;
  ReadNumber(key, u"CDFTLow", &low);
  ReadNumber(key, u"CDFTHigh", &high);
  Settings.CountdownFinish.dwLowDateTime = low;
  Settings.CountdownFinish.dwHighDateTime = high;
  auto universal = static_cast<ULONGLONG>(Settings.CountdownDueUniversal);
  DWORD universal_low = static_cast<DWORD>(universal & 0xFFFFFFFFu);
  DWORD universal_high = static_cast<DWORD>(universal >> 32);
  ReadNumber(key, u"CDUTCLow", &universal_low);
  ReadNumber(key, u"CDUTCHigh", &universal_high);
  Settings.CountdownDueUniversal =
      static_cast<LONGLONG>((static_cast<ULONGLONG>(universal_high) << 32) | universal_low);
}

// Shared by SaveSettings and SaveChimeSettings, so both store the same set. The caller opens,
// flushes and closes the key.
void WriteChimeValues(HKEY key) {
  WriteNumber(key, u"Chime", Settings.Chime ? 1 : 0);
  WriteText(key, u"ChimeSound", Settings.ChimeSound);
  WriteNumber(key, u"ChimeHandle", Settings.ChimeHandle);
}

void WriteCountdownValues(HKEY key) {
  WriteNumber(key, u"Countdown", Settings.Countdown ? 1 : 0);
  WriteNumber(key, u"CountdownTime", Settings.CountdownTime);
  WriteNumber(key, u"CDFTLow", Settings.CountdownFinish.dwLowDateTime);
  WriteNumber(key, u"CDFTHigh", Settings.CountdownFinish.dwHighDateTime);
  const auto universal = static_cast<ULONGLONG>(Settings.CountdownDueUniversal);
  WriteNumber(key, u"CDUTCLow", static_cast<DWORD>(universal & 0xFFFFFFFFu));
  WriteNumber(key, u"CDUTCHigh", static_cast<DWORD>(universal >> 32));
  WriteText(key, u"CountdownSound", Settings.CountdownSound);
  WriteNumber(key, u"CountdownHandle", Settings.CountdownHandle);
  WriteNumber(key, u"CountdownKeepAwake", Settings.CountdownKeepAwake ? 1 : 0);
}

}  // namespace

void LoadSettingDefaults() {
  // 1. The install folder: the installer's record, else the usual place.
  lstrcpyW(Settings.InstallDir, InstallDirFallback);
  InstallDirFound = FALSE;
  if (HKEY record = OpenKeyExisting(HKEY_LOCAL_MACHINE, InstallRecordPath)) {
    if (ReadText(record, u"InstallDir", Settings.InstallDir, MAX_PATH)) InstallDirFound = TRUE;
    RegCloseKey(record);
  }

  // 2. 12- or 24-hour form as the user's locale writes the time: "0" means AM/PM.
  WCHAR time_form[2] = {0, 0};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, time_form, 2);
  Settings._24HourTime = time_form[0] == u'0' ? FALSE : TRUE;

  // 3. The other defaults; ChimeHandle, CountdownTime and CountdownHandle are left alone.
  Settings.SnoozeTime = 15;
  Settings.SleepTime = 60;
  Settings.SleepPathType = SleepPathFolder;
  Settings.SleepPath[0] = 0;
  Settings.TimedSleep = TRUE;
  Settings.MaxTime = 5;
  Settings.ShowIconFlag = FALSE;
  Settings.Silenced = FALSE;
  Settings.Chime = FALSE;
  Settings.ChimeSound[0] = 0;
  Settings.Countdown = FALSE;
  Settings.CountdownFinish = FILETIME{0, 0};
  Settings.CountdownDueUniversal = 0;
  Settings.CountdownSound[0] = 0;
  Settings.CountdownKeepAwake = FALSE;
  Settings.ShowITime = TRUE;
  Settings.Color = Yellow;
}

void LoadSettings() {
  LoadSettingDefaults();
  HKEY key = OpenKeyCreating(HKEY_LOCAL_MACHINE, SettingsKeyPath);
  // The defaults are already in place, so they serve when the key can be neither opened nor
  // created.
  if (key == nullptr) return;
  ReadBoolean(key, u"24HourTime", &Settings._24HourTime);
  ReadNumber(key, u"SnoozeTime", &Settings.SnoozeTime);
  ReadNumber(key, u"SleepTime", &Settings.SleepTime);
  ReadSignedNumber(key, u"SleepPathType", &Settings.SleepPathType);
  ReadText(key, u"SleepPath", Settings.SleepPath, MAX_PATH);
  ReadBoolean(key, u"TimedSleep", &Settings.TimedSleep);
  ReadNumber(key, u"MaxTime", &Settings.MaxTime);
  Settings.ShowIconFlag = FALSE;
  ReadBoolean(key, u"ShowITime", &Settings.ShowITime);
  ReadBoolean(key, u"Silenced", &Settings.Silenced);
  ReadBoolean(key, u"Chime", &Settings.Chime);
  ReadText(key, u"ChimeSound", Settings.ChimeSound, MAX_PATH);
  // This has no default: a missing value keeps the handle this process already holds, so its
  // notification can still be removed.
  ReadNumber(key, u"ChimeHandle", &Settings.ChimeHandle);
  ReadBoolean(key, u"Countdown", &Settings.Countdown);
  ReadNumber(key, u"CountdownTime", &Settings.CountdownTime);
  ReadCountdownFinish(key);
  ReadText(key, u"CountdownSound", Settings.CountdownSound, MAX_PATH);
  ReadNumber(key, u"CountdownHandle", &Settings.CountdownHandle);
  ReadBoolean(key, u"CountdownKeepAwake", &Settings.CountdownKeepAwake);
  ReadNumber(key, u"Color", &Settings.Color);
  RegCloseKey(key);
}

// Stores every setting except InstallDir, which is looked up afresh at each load. Both event
// handles go out with the rest, as this process holds them.
void SaveSettings() {
  HKEY key = OpenKeyExisting(HKEY_LOCAL_MACHINE, SettingsKeyPath);
  if (key == nullptr) return;
  WriteNumber(key, u"24HourTime", Settings._24HourTime ? 1 : 0);
  WriteNumber(key, u"SnoozeTime", Settings.SnoozeTime);
  WriteNumber(key, u"SleepTime", Settings.SleepTime);
  // The cast keeps the bits and ReadSignedNumber turns them back: -1 is stored as 0xFFFFFFFF and
  // reads as -1.
  WriteNumber(key, u"SleepPathType", static_cast<DWORD>(Settings.SleepPathType));
  WriteText(key, u"SleepPath", Settings.SleepPath);
  WriteNumber(key, u"TimedSleep", Settings.TimedSleep ? 1 : 0);
  WriteNumber(key, u"MaxTime", Settings.MaxTime);
  WriteNumber(key, u"ShowIcon", 0);
  WriteNumber(key, u"Silenced", Settings.Silenced ? 1 : 0);
  WriteChimeValues(key);
  WriteCountdownValues(key);
  WriteNumber(key, u"ShowITime", Settings.ShowITime ? 1 : 0);
  WriteNumber(key, u"Color", Settings.Color);
  RegFlushKey(key);
  RegCloseKey(key);
}

// ScheduleChime and ClearChime remove the notification that Settings names. Calling this first
// makes that the one another program may have registered since the load.
void ReloadChimeHandle() {
  HKEY key = OpenKeyCreating(HKEY_LOCAL_MACHINE, SettingsKeyPath);
  if (key == nullptr) return;
  ReadNumber(key, u"ChimeHandle", &Settings.ChimeHandle);
  RegCloseKey(key);
}

void SaveChimeSettings() {
  HKEY key = OpenKeyExisting(HKEY_LOCAL_MACHINE, SettingsKeyPath);
  if (key == nullptr) return;
  WriteChimeValues(key);
  RegCloseKey(key);
}

void SaveChimeHandle() {
  HKEY key = OpenKeyExisting(HKEY_LOCAL_MACHINE, SettingsKeyPath);
  if (key == nullptr) return;
  WriteNumber(key, u"ChimeHandle", Settings.ChimeHandle);
  RegFlushKey(key);
  RegCloseKey(key);
}

// Fills the caller's variables and leaves Settings alone. Without the key neither output is
// written, so the caller gives both a value beforehand.
void ReadStoredEventHandles(DWORD* chime_handle, DWORD* countdown_handle) {
  HKEY key = OpenKeyExisting(HKEY_LOCAL_MACHINE, SettingsKeyPath);
  if (key == nullptr) return;
  ReadNumber(key, u"ChimeHandle", chime_handle);
  ReadNumber(key, u"CountdownHandle", countdown_handle);
  RegCloseKey(key);
}

// ScheduleCountdown and ClearCountdown change only Settings; this stores the handle and finish
// time they leave there.
void SaveCountdownSettings() {
  HKEY key = OpenKeyExisting(HKEY_LOCAL_MACHINE, SettingsKeyPath);
  if (key == nullptr) return;
  WriteCountdownValues(key);
  RegCloseKey(key);
}
