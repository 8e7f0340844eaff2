// The counted opening and closing of the stream engine, and the slot close that the
// three slots share.
#include "app/sound/sound.h"
#include "corv/datetime.h"
#include "corv/files.h"
#include "corv/wave_audio.h"

namespace {

constexpr int MixingRate = 22050;  // Hz
constexpr int SoftwareChannels = 32;
constexpr int InitAttempts = 11;
constexpr DWORD InitRetryWait = 100;
constexpr int CloseAttempts = 6;
constexpr DWORD CloseRetryWait = 200;

}  // namespace

LONG SoundOpenCount = 0;

bool SoundSystemOpen() {
  waveOutReset(nullptr);
  // Both answers are dropped: the power-on report then covers only later power-ons.
  FSOUND_File_HasFatalErrorOccurred();
  FSOUND_HasPowerOnOccurred();
  FSOUND_SetOutput(FSOUND_OUTPUT_WINMM);
  if (SoundOpenCount == 0) {
    bool ready = false;
    for (int attempt = 1; attempt <= InitAttempts && !ready; ++attempt) {
      if (attempt > 1) Sleep(InitRetryWait);
      ready = FSOUND_Init(MixingRate, SoftwareChannels, 0);
    }
    if (!ready) return false;
  }
  ++SoundOpenCount;
  return true;
}

void SoundSystemClose() {
  if (SoundOpenCount <= 0) return;
  if (--SoundOpenCount == 0) FSOUND_Close();
}

bool SoundSystemReady() { return SoundOpenCount > 0; }

bool SoundOpenRefusedForGood() {
  FMOD_ERRORS reason = FSOUND_GetError();
  return reason == FMOD_ERR_FILE_FORMAT || reason == FMOD_ERR_FILE_BAD;
}

bool SoundPowerCycled() { return FSOUND_HasPowerOnOccurred(); }

void SoundPauseAll(bool paused) { FSOUND_SetPaused(FSOUND_ALL, paused); }

void CloseSoundSlot(std::atomic<FSOUND_STREAM*>& slot) {
  FSOUND_STREAM* stream = slot.load();
  if (stream == nullptr) return;
  for (int attempt = 1; attempt <= CloseAttempts; ++attempt) {
    if (FSOUND_Stream_Close(stream)) break;
    Sleep(CloseRetryWait);
  }
  slot.store(nullptr);
}
