// The global settings, kept in HKEY_LOCAL_MACHINE\Software\Marlstone\Corvane, and the
// install folder from the installer's record.
#pragma once

#include "corv/datetime.h"
#include "corv/types.h"

// SleepPathType: what SleepPath names.
constexpr LONG SleepPathFolder = 0;
constexpr LONG SleepPathPlaylist = 1;
constexpr LONG SleepPathFile = 2;

struct SettingsRecord {
  BOOL _24HourTime;  // the registry value "24HourTime"; a name may not start with a digit
  DWORD SnoozeTime;  // minutes
  DWORD SleepTime;   // minutes
  LONG SleepPathType;
  BOOL TimedSleep;
  BOOL ShowIconFlag;  // always false; stored as ShowIcon = 0
  BOOL ShowITime;
  DWORD MaxTime;  // minutes of ringing, also each notification's window
  BOOL Silenced;
  BOOL Chime;
  WCHAR ChimeSound[MAX_PATH];  // empty or "CBell.wav": the built-in chime
  DWORD ChimeHandle;
  BOOL Countdown;
  DWORD CountdownTime;       // minutes
  FILETIME CountdownFinish;  // local time: the countdown's due time plus 59 seconds
  // The countdown's due time as universal FILETIME units (CDUTCLow, CDUTCHigh), which a
  // change of the zone or the clock leaves where it is; 0 when not known.
  LONGLONG CountdownDueUniversal;
  WCHAR CountdownSound[MAX_PATH];  // empty or "CBuzzer.wav": the built-in sound
  DWORD CountdownHandle;
  BOOL CountdownKeepAwake;
  DWORD Color;  // COLORREF 0x00BBGGRR of the digits
  WCHAR InstallDir[MAX_PATH];
  WCHAR SleepPath[MAX_PATH];
};

extern SettingsRecord Settings;
// True when InstallDir came from the installer's record rather than the fallback.
extern BOOL InstallDirFound;

void LoadSettingDefaults();
void LoadSettings();
void SaveSettings();
void ReloadChimeHandle();
void SaveChimeSettings();
// Writes ChimeHandle alone and flushes it: what the background programs change when they
// re-arm the chime, leaving the user's Chime and ChimeSound as they are.
void SaveChimeHandle();
// ChimeHandle and CountdownHandle as the registry holds them now; a missing value leaves
// its output.
void ReadStoredEventHandles(DWORD* chime_handle, DWORD* countdown_handle);
void SaveCountdownSettings();
