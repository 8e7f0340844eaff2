// The chime: a sound played once on ChimeStream. The main program's hourly chime and
// chime test and the chime player use it; the chime player links only this part of the
// sound layer (with sound_system.cpp and sound_path.cpp).
#include "app/sound/chime_texts.h"
#include "app/sound/sound.h"
#include "corv/datetime.h"
#include "corv/debug_output.h"
#include "corv/window.h"

namespace {

constexpr int OpenAttempts = 6;
constexpr DWORD OpenRetryWait = 500;

// Runs on the engine's notifier thread.
signed char ChimeEndHandler(FSOUND_STREAM*, void*, int, void*) {
  ChimeEnded.store(1);
  return 1;
}

}  // namespace

std::atomic<FSOUND_STREAM*> ChimeStream{nullptr};
std::atomic<uint8_t> ChimeEnded{0};

bool ChimePlay(LPCWSTR path) {
  // 1. and 2. A failed start shows as failed opens.
  ChimeEnded.store(0);
  SoundSystemOpen();

  // 3.
  char bytes[SoundPathBytes];
  SoundPathToMultibyte(path, bytes);

  // 4. Up to six attempts, each failure told to the user; a file that does not decode gets one.
  FSOUND_STREAM* stream = nullptr;
  for (int attempt = 1; attempt <= OpenAttempts; ++attempt) {
    stream = FSOUND_Stream_Open(bytes, SoundOpenMode, 0, 0);
    if (stream != nullptr) break;
    // Asked before the box, whose loop may run other sound calls.
    bool refusedForGood = SoundOpenRefusedForGood();
    MessageBoxW(nullptr, path, ChimeOpenFailedCaption, MB_OK);
    if (refusedForGood) break;
    Sleep(OpenRetryWait);
  }
  ChimeStream.store(stream);
  if (stream == nullptr) {
    MessageBoxW(nullptr, ChimeUnplayableText, u"Error", MB_ICONWARNING);
    return false;
  }
  FSOUND_Stream_SetEndCallback(stream, ChimeEndHandler, nullptr);

  // 5. A play that does not start would never end: the stream is closed again, and the
  // caller learns that nothing plays, so nobody waits for its end.
  if (FSOUND_Stream_Play(FSOUND_FREE, stream) < 0) {
    OutputDebugStringW(u"The chime is silent: the sound output would not start.");
    CloseSoundSlot(ChimeStream);
    return false;
  }
  return true;
}

void ChimeStop() {
  if (FSOUND_STREAM* stream = ChimeStream.load()) FSOUND_Stream_Stop(stream);
}

void ChimeClose() { CloseSoundSlot(ChimeStream); }
