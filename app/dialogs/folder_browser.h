// The folder browser: a tree of the folders on the documents folder and the storage cards
// that hold playable sound files, and the folders above them; the user picks one for the
// sleep player.
//
//   if (OpenFolderBrowser(dialog, DialogFolderBrowserPortrait) == 1)
//     lstrcpynW(Settings.SleepPath, ChosenFolderPath, MAX_PATH);
#pragma once

#include "corv/controls.h"
#include "corv/window.h"

struct FolderNode;

// The full path of the chosen folder ("\Storage Card\Music") once the browser ended with 1;
// empty until a folder is selected.
extern WCHAR ChosenFolderPath[MAX_PATH];

// Runs the browser modally over owner on templateId (179, 330 or 331 by screen class): 1
// when a folder was chosen (its path is in ChosenFolderPath), 2 when cancelled.
INT_PTR OpenFolderBrowser(HWND owner, WORD templateId);
INT_PTR FolderBrowserDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Gives the tree view the open (0) and closed (1) folder images; false, and no images,
// when they cannot be made. Whoever ends the tree view destroys the list (the view does not).
bool FolderImageListInit(HWND treeView);
// Inserts the chain of nodes from first, each with everything below it, under parent
// (TVI_ROOT for the top level), in chain order, each showing a closed folder.
void FolderTreeFill(HWND treeView, HTREEITEM parent, const FolderNode* first);
