// Placeholder until the sleep player lands: nothing starts.
#include "app/sound/sleep_player.h"

PlayListEntry* SleepList = nullptr;
PlayListEntry* SleepHead = nullptr;
PlayListEntry* SleepCurrent = nullptr;

bool SleepStart(PlayListEntry*) { return false; }
void SleepSkip(bool) {}
void SleepTogglePause() {}
void SleepResume() {}
void SleepStopCommand() {}
