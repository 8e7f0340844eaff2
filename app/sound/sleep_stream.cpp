// The sleep player's track on SleepStream.
#include "app/sound/sound.h"
#include "app/sound/track_info.h"

namespace {

// Runs on the engine's notifier thread. The step to the next track belongs to the sleep
// player on the user-interface thread, which alone touches the list: the handler only
// tells it which stream ended.
signed char SleepEndHandler(FSOUND_STREAM* stream, void*, int, void*) {
  if (SleepStopping.load()) return 1;
  HWND window = SleepEndWindow.load();
  if (window != nullptr &&
      PostMessageW(window, WM_SLEEP_TRACK_END, 0, reinterpret_cast<LPARAM>(stream))) {
    return 1;
  }
  SleepListEnded.store(1);
  return 1;
}

}  // namespace

std::atomic<FSOUND_STREAM*> SleepStream{nullptr};
std::atomic<uint8_t> SleepStopping{0};
std::atomic<uint8_t> SleepListEnded{0};
std::atomic<HWND> SleepEndWindow{nullptr};

bool SleepStreamOpen(const char* path, LPCWSTR widePath, bool loop) {
  unsigned int mode = loop ? SoundOpenMode | FSOUND_LOOP_NORMAL : SoundOpenMode;
  FSOUND_STREAM* stream = FSOUND_Stream_Open(path, mode, 0, 0);
  SleepStream.store(stream);
  if (stream == nullptr) return false;
  FSOUND_Stream_SetEndCallback(stream, SleepEndHandler, nullptr);
  ReadTrackInfo(stream, widePath);
  return true;
}

void SleepStreamStop() {
  FSOUND_STREAM* stream = SleepStream.load();
  if (stream == nullptr) return;
  SleepStopping.store(1);
  FSOUND_Stream_Stop(stream);
}

void SleepStreamClose() { CloseSoundSlot(SleepStream); }
