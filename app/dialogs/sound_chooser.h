// The sound chooser: a full-screen list of every sound file (or ASX playlist) on the
// device's documents folder and its storage cards, by name, with an icon telling the device
// (a small alarm clock) from a card; the user picks one.
//
//   ChooserWantsPlayLists = 0;                 // sound files; 1: ASX playlists
//   if (OpenSoundChooser(dialog) == 1) lstrcpynW(AlarmSound, ChosenSoundPath, MAX_PATH);
#pragma once

#include "corv/window.h"

// Set by the opener: 0 lists playable sound files, 1 ASX playlists.
extern BYTE ChooserWantsPlayLists;
// The full path of the chosen file once the chooser ended with 1.
extern WCHAR ChosenSoundPath[MAX_PATH];

// Runs the chooser (template 322) modally over owner: 1 when a file was chosen (its path is
// in ChosenSoundPath), 2 when cancelled, -1 when its soft keys could not be made.
INT_PTR OpenSoundChooser(HWND owner);

// The chooser's dialog procedure.
INT_PTR SoundChooserDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
