// The ring: a sound that repeats, half a second apart, until RingStop; with the ringing
// alarm's own volume and, on version 5 devices, sound on instead of vibrate meanwhile.
#include "app/shell/program_state.h"
#include "app/sound/ringing_state.h"
#include "app/sound/sound.h"
#include "core/alarm_store.h"
#include "corv/datetime.h"

namespace {

constexpr int OpenAttempts = 6;
constexpr DWORD OpenRetryWait = 500;
constexpr DWORD RepeatPause = 500;

// PrepareRingLevel put the device at the alarm's level: what SavedWaveVolume and
// ProfileWasVibrate hold is the device before that, and the next RingPlay keeps it.
bool RingLevelPrepared = false;

// The ringing alarm, when there is one and it rings with its own volume.
bool RingsWithOwnVolume() {
  if (AlarmTable == nullptr || RingingAlarmIndex < 0 || RingingAlarmIndex >= AlarmCount) {
    return false;
  }
  return !AlarmTable[RingingAlarmIndex].UseSystemVol;
}

void RestoreVolumeAndProfile() {
  RingLevelPrepared = false;
  SetWaveVolume(SavedWaveVolume);
  if (IsOsVersion5 && ProfileWasVibrate) SoundProfileSetVibrate();
  ForgetRingVolumeRecord();
}

// What the device was at before the ring, as RingPlay saves and records it.
void SaveVolumeAndProfile() {
  ProfileWasVibrate = IsOsVersion5 && SoundProfileIsVibrate() ? 1 : 0;
  SavedWaveVolume = GetWaveVolume();
  KeepRingVolumeRecord();
}

// Step 6 of RingPlay, and each repetition. The power-on report is dropped first, so that
// the ringing dialog's next question covers only power-ons after this play.
int PlayRing(FSOUND_STREAM* stream) {
  FSOUND_HasPowerOnOccurred();
  return FSOUND_Stream_Play(FSOUND_FREE, stream);
}

// Runs on the engine's notifier thread. The flag is looked at again after the pause: a
// RingStop during the pause must not start the sound again. The stream played is the one
// that ended, and only while it still is the ring's, so a ring closed and opened anew
// meanwhile is not restarted by its predecessor's end.
signed char RingEndHandler(FSOUND_STREAM* stream, void*, int, void*) {
  if (RingStopping.load()) return 1;
  Sleep(RepeatPause);
  if (RingStopping.load() || RingStream.load() != stream) return 1;
  PlayRing(stream);
  return 1;
}

}  // namespace

std::atomic<FSOUND_STREAM*> RingStream{nullptr};
std::atomic<uint8_t> RingStopping{0};
DWORD SavedWaveVolume = 0;
BYTE ProfileWasVibrate = 0;

bool RingPlay(LPCWSTR path, bool applyAlarmVolume) {
  // 1.
  RingStopping.store(0);

  // 2. The alarm's own volume, and sound on while it rings.
  bool ownVolume = applyAlarmVolume && RingsWithOwnVolume();
  // What it was before is recorded first, so that a crash during the ring cannot keep the
  // device at the alarm's level.
  // Set again after a prepared level, in case another program changed it since; the
  // device then writes nothing.
  if (ownVolume) {
    if (!RingLevelPrepared) SaveVolumeAndProfile();
    RingLevelPrepared = false;
    if (ProfileWasVibrate) SoundProfileSetOn();
    SetAlarmVolumeStep(AlarmTable[RingingAlarmIndex].Volume);
  }

  // 3. Nothing is restored here: the caller's RingClose does it.
  if (!SoundSystemOpen()) return false;

  // 4.
  char bytes[SoundPathBytes];
  SoundPathToMultibyte(path, bytes);

  // 5.
  FSOUND_STREAM* stream = nullptr;
  for (int attempt = 1; attempt <= OpenAttempts; ++attempt) {
    stream = FSOUND_Stream_Open(bytes, SoundOpenMode, 0, 0);
    if (stream != nullptr || SoundOpenRefusedForGood()) break;
    Sleep(OpenRetryWait);
  }
  RingStream.store(stream);
  if (stream == nullptr) {
    if (ownVolume) RestoreVolumeAndProfile();
    return false;
  }
  FSOUND_Stream_SetEndCallback(stream, RingEndHandler, nullptr);

  // 6.
  return PlayRing(stream) >= 0;
}

void PrepareRing() {
  if (RingsWithOwnVolume()) SaveVolumeAndProfile();
}

void PrepareRingLevel() {
  if (RingLevelPrepared || !RingsWithOwnVolume()) return;
  SaveVolumeAndProfile();
  if (ProfileWasVibrate) SoundProfileSetOn();
  SetAlarmVolumeStep(AlarmTable[RingingAlarmIndex].Volume);
  RingLevelPrepared = true;
}

void ReleasePreparedRing() {
  if (!RingLevelPrepared) return;
  RingLevelPrepared = false;
  RestoreVolumeAndProfile();
}

void RingStop() {
  FSOUND_STREAM* stream = RingStream.load();
  if (stream == nullptr) return;
  RingStopping.store(1);
  FSOUND_Stream_Stop(stream);
}

void RingClose(bool restoreVolume) {
  CloseSoundSlot(RingStream);
  SoundSystemClose();
  if (restoreVolume && RingsWithOwnVolume()) RestoreVolumeAndProfile();
}
