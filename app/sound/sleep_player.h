// The sleep player: plays the sleep list track after track on SleepStream while the main
// window is in sleep mode; start, previous, next, pause and stop.
//
//   if (SleepStart(SleepList)) SetOperatingMode(ModeSleep);
//
// Threads: everything here runs on the user-interface thread. The sound engine's end
// handler (on its notifier thread) only posts WM_SLEEP_TRACK_END with the stream that
// ended to the main window, whose procedure calls SleepTrackEnded; so the list, the entry
// that plays and the track texts are touched by one thread alone, and an end that a skip
// or a stop has overtaken is recognised by its stream and dropped.
#pragma once

#include "app/sound/play_list.h"
#include "corv/fsound.h"
#include "corv/types.h"

// The list the sleep dialog built; owned by the main program and released when sleep mode
// ends (StopSleepMode).
extern PlayListEntry* SleepList;
// The first entry of the list being played, and the one playing (nullptr after the end).
extern PlayListEntry* SleepHead;
extern PlayListEntry* SleepCurrent;
// While paused with TimedSleep: the seconds that were left to SleepStopTime at the pause.
extern DWORD SleepRemainingSeconds;

// Starts playing list from its first entry; true when that track plays. A track that
// does not open in six attempts shows "Невозможно проиграть!" and the result is false.
bool SleepStart(PlayListEntry* list);
// The next (forward) or previous track; at either end the same track starts again.
void SleepSkip(bool forward);
// Pauses, or resumes when paused.
void SleepTogglePause();
// Resumes a paused player; nothing otherwise.
void SleepResume();
// The stop command: resumes the sound engine when paused, then leaves sleep mode.
void SleepStopCommand();
// The end of the track that stream played (WM_SLEEP_TRACK_END): the next entry plays;
// after the last one the list starts again with TimedSleep, else SleepListEnded is set.
// Nothing when the player has moved on from that stream or is stopping.
void SleepTrackEnded(FSOUND_STREAM* stream);
// Forgets the list being played and releases SleepList; called when sleep mode ends.
void SleepReleaseList();
