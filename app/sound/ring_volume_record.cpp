// The volume word and profile from before a ring, kept in the registry while the ring has
// the device at the alarm's own level. A crash during the ring would otherwise leave the
// device at that level for good: the next start of the main program finds the record and
// puts the user's volume back.
#include "app/shell/program_state.h"
#include "app/sound/sound.h"
#include "core/registry_access.h"

namespace {

constexpr WCHAR RecordKeyPath[] = u"Software\\Marlstone\\Corvane";
constexpr WCHAR SavedVolumeName[] = u"SavedWaveVolume";
constexpr WCHAR WasVibrateName[] = u"ProfileWasVibrate";

}  // namespace

void KeepRingVolumeRecord() {
  HKEY key = OpenKeyCreating(HKEY_LOCAL_MACHINE, RecordKeyPath);
  if (key == nullptr) return;
  DWORD volume = 0;
  DWORD wasVibrate = 0;
  bool kept = ReadNumber(key, SavedVolumeName, &volume) &&
              ReadNumber(key, WasVibrateName, &wasVibrate) && volume == SavedWaveVolume &&
              wasVibrate == ProfileWasVibrate;
  if (!kept) {
    WriteNumber(key, SavedVolumeName, SavedWaveVolume);
    WriteNumber(key, WasVibrateName, ProfileWasVibrate);
    // Flushed, so that the user's volume comes back after a power loss during the ring too.
    RegFlushKey(key);
  }
  RegCloseKey(key);
}

void ForgetRingVolumeRecord() {
  HKEY key = OpenKeyExisting(HKEY_LOCAL_MACHINE, RecordKeyPath);
  if (key == nullptr) return;
  RegDeleteValueW(key, SavedVolumeName);
  RegDeleteValueW(key, WasVibrateName);
  RegCloseKey(key);
}

void RestoreVolumeAfterCrashedRing() {
  HKEY key = OpenKeyExisting(HKEY_LOCAL_MACHINE, RecordKeyPath);
  if (key == nullptr) return;
  DWORD volume = 0;
  DWORD wasVibrate = 0;
  bool found = ReadNumber(key, SavedVolumeName, &volume);
  ReadNumber(key, WasVibrateName, &wasVibrate);
  RegCloseKey(key);
  if (!found) return;
  SetWaveVolume(volume);
  if (IsOsVersion5 && wasVibrate != 0) SoundProfileSetVibrate();
  ForgetRingVolumeRecord();
}
