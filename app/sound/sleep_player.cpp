// The sleep player's commands and its step from one track to the next.
#include "app/sound/sleep_player.h"

#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/shell/status_texts.h"
#include "app/sound/sleep_state.h"
#include "app/sound/sound.h"
#include "core/settings_store.h"
#include "core/time_math.h"
#include "corv/datetime.h"
#include "corv/text.h"
#include "corv/window.h"

PlayListEntry* SleepList = nullptr;
PlayListEntry* SleepHead = nullptr;
PlayListEntry* SleepCurrent = nullptr;
DWORD SleepRemainingSeconds = 0;

namespace {

constexpr int OpenAttempts = 6;
constexpr DWORD OpenRetryWait = 500;
// After a skip has closed the track, before the next one opens.
constexpr DWORD SkipWait = 500;

// A list of one entry repeats by itself in the engine while a timed sleep runs. Without a
// stop time it plays once, like any list, and then the player ends.
bool LoopsSingleTrack() {
  return SleepHead != nullptr && SleepHead->Next == nullptr && Settings.TimedSleep;
}

// Opens entry's track into SleepStream: six attempts 500 ms apart (one when the file is
// there but holds no sound the engine plays), then "Невозможно проиграть!". The path is
// copied first: a message box runs the main window's timer and events, which may release
// the list meanwhile.
bool OpenTrack(const PlayListEntry* entry, bool markEachAttempt) {
  WCHAR widePath[MAX_PATH];
  lstrcpynW(widePath, entry->Path, MAX_PATH);
  char path[SoundPathBytes];
  SoundPathToMultibyte(widePath, path);
  const bool loop = LoopsSingleTrack();
  for (int attempt = 1; attempt <= OpenAttempts; ++attempt) {
    bool opened = SleepStreamOpen(path, widePath, loop);
    if (markEachAttempt) TrackInfoChanged.store(1);
    if (opened) return true;
    if (SoundOpenRefusedForGood()) break;
    Sleep(OpenRetryWait);
  }
  MessageBoxW(nullptr, u"Невозможно проиграть!", u"Error", MB_OK | MB_ICONWARNING);
  return false;
}

void PlaySleepStream() { FSOUND_Stream_Play(FSOUND_FREE, SleepStream.load()); }

// The entry before SleepCurrent; SleepHead when there is none.
PlayListEntry* PreviousEntry() {
  for (PlayListEntry* entry = SleepHead; entry != nullptr; entry = entry->Next) {
    if (entry->Next == SleepCurrent) return entry;
  }
  return SleepHead;
}

}  // namespace

bool SleepStart(PlayListEntry* list) {
  if (list == nullptr) return false;
  SleepStopping.store(0);
  SleepListEnded.store(0);
  SleepHead = list;
  SleepCurrent = list;
  // The end of each track comes back to this thread through the main window.
  SleepEndWindow.store(MainWindow);
  // An engine that does not start shows as failed opens.
  const bool engineOpened = SoundSystemOpen();
  if (!OpenTrack(SleepCurrent, false)) {
    // The engine's user goes again: the caller stays out of sleep mode, whose end would
    // have released it. An engine that did not start added no user to remove.
    if (engineOpened) SoundSystemClose();
    SleepHead = nullptr;
    SleepCurrent = nullptr;
    return false;
  }
  TrackInfoChanged.store(1);
  PlaySleepStream();
  return true;
}

void SleepTrackEnded(FSOUND_STREAM* stream) {
  // A stop or a skip came first, or a newer track plays already.
  if (SleepStopping.load() || stream == nullptr || stream != SleepStream.load()) return;
  if (SleepCurrent == nullptr) return;

  // The next entry; after the last, the list starts again only with a stop time.
  PlayListEntry* next = SleepCurrent->Next;
  if (next == nullptr) {
    if (!Settings.TimedSleep) {
      // The main window's timer sees the flag and leaves sleep mode.
      SleepListEnded.store(1);
      SleepCurrent = nullptr;
      return;
    }
    if (SleepCurrent == SleepHead) {
      PlaySleepStream();
      return;
    }
    next = SleepHead;
  }

  // Giving up leaves sleep mode on until the user stops it or the stop time comes.
  SleepCurrent = next;
  SleepStreamClose();
  if (!OpenTrack(SleepCurrent, true)) return;
  PlaySleepStream();
}

void SleepSkip(bool forward) {
  if (SleepStopping.load()) return;

  // The stop's own ending is no track's end.
  if (FSOUND_STREAM* stream = SleepStream.load()) {
    SleepStopping.store(1);
    FSOUND_Stream_Stop(stream);
  }
  SleepStreamClose();
  SleepStopping.store(0);
  Sleep(SkipWait);

  // At either end of the list the same track starts again.
  if (forward) {
    if (SleepCurrent != nullptr && SleepCurrent->Next != nullptr) SleepCurrent = SleepCurrent->Next;
  } else if (SleepCurrent != SleepHead) {
    SleepCurrent = PreviousEntry();
  }

  if (SleepCurrent == nullptr) return;
  if (OpenTrack(SleepCurrent, true)) PlaySleepStream();
}

void SleepTogglePause() {
  if (SleepPaused) {
    SleepResume();
    return;
  }
  SleepPaused = 1;
  SavedSleepLeft[0] = 0;
  SoundPauseAll(true);
  if (Settings.TimedSleep) {
    // A stop time already past (the timer has not ended the sleep yet) leaves nothing, not
    // a count that wraps round to a century.
    LONGLONG seconds = (FileTimeUnits(SleepStopTime) - LocalNowUnits()) / UnitsPerSecond;
    SleepRemainingSeconds = seconds > 0 ? static_cast<DWORD>(seconds) : 0;
  }
}

void SleepResume() {
  if (!SleepPaused) return;
  SleepPaused = 0;
  SoundPauseAll(false);
  if (Settings.TimedSleep) {
    SleepStopTime = FileTimeFromUnits(
        LocalNowUnits() + static_cast<LONGLONG>(SleepRemainingSeconds) * UnitsPerSecond);
  }
  BlinkSleepTexts(true);
}

// Leaving sleep mode also ends a pause.
void SleepStopCommand() { StopSleepMode(); }

void SleepReleaseList() {
  SleepHead = nullptr;
  SleepCurrent = nullptr;
  SleepPaused = 0;
  if (SleepList != nullptr) {
    PlayListFree(SleepList);
    SleepList = nullptr;
  }
}
