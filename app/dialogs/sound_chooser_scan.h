// What the sound chooser offers: every sound file (or ASX playlist) below the device's
// documents folder and its storage cards.
#pragma once

#include "app/sound/play_list.h"
#include "corv/window.h"

// The files found below the documents folder (root 0; "\My Documents" when the shell does
// not give it) and below each storage card that is not itself a prefix of root 0, in the
// order found. OnCard is 1 for a file whose path does not begin with root 0. wantPlayLists:
// ASX playlists (IsPlayListFile) instead of playable files (IsPlayableFile). The caller
// releases the list with PlayListFree.
PlayListEntry* ScanForSounds(HWND owner, bool wantPlayLists);
