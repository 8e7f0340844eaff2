// The folder browser: a tree of the folders on the documents folder and the storage cards
// that hold playable sound files, and the folders above them; the user picks one for the
// sleep player.
//
//   if (OpenFolderBrowser(dialog, FolderBrowserTemplateFor(ScreenClass)) == 1)
//     lstrcpynW(Settings.SleepPath, ChosenFolderPath, MAX_PATH);
#pragma once

#include "corv/window.h"

// The full path of the chosen folder ("\Storage Card\Music") once the browser ended with 1.
extern WCHAR ChosenFolderPath[MAX_PATH];

// Runs the browser modally over owner on templateId (179, 330 or 331 by screen class): 1
// when a folder was chosen (its path is in ChosenFolderPath), 2 when cancelled.
INT_PTR OpenFolderBrowser(HWND owner, WORD templateId);
