// The sleep player: plays the sleep list track after track on SleepStream while the main
// window is in sleep mode; start, previous, next, pause and stop.
//
//   if (SleepStart(SleepList)) SetOperatingMode(ModeSleep);
//
// Every call runs on the user-interface thread except the track-end handler, which the
// sound engine calls on its notifier thread; the stop and skip set SleepStopping before they
// stop the stream, so the handler ignores the end they cause.
#pragma once

#include "app/sound/play_list.h"

// The list the sleep dialog built; owned by the main program and released when sleep mode
// ends.
extern PlayListEntry* SleepList;
// The first entry of the list being played, and the one playing (nullptr after the end).
extern PlayListEntry* SleepHead;
extern PlayListEntry* SleepCurrent;

// Starts playing list from its first entry; true when that track plays.
bool SleepStart(PlayListEntry* list);
// The next (forward) or previous track; at either end the same track starts again.
void SleepSkip(bool forward);
// Pauses, or resumes when paused.
void SleepTogglePause();
// Resumes a paused player; nothing otherwise.
void SleepResume();
// The stop command: resumes the sound engine when paused, then leaves sleep mode.
void SleepStopCommand();
