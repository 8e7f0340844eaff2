// The walk through folder trees that the folder scan and the sound chooser share: every
// file below a set of root folders, breadth first.
#pragma once

#include "corv/types.h"

// Called for each file the walk takes, with its full path; false stops the walk.
using FolderWalkFound = bool (*)(LPCWSTR path, void* context);

// Takes the roots, then every folder found, in queue order; lists each ("%s\*.*"), queues
// its subfolders ("%s\%s") and hands found every other item whose name passes wanted. The
// queue holds 100 folders and doubles whenever it is full; when it cannot grow, the walk
// stops with what it has handed out. Items whose path would be longer than the device allows
// are left out, as nothing could open them. Each real folder is listed once, by the first
// path that reaches it, so links back to a folder above and second links to a folder add
// nothing.
void WalkFolderTrees(const WCHAR (*roots)[MAX_PATH], int rootCount, bool (*wanted)(LPCWSTR name),
                     FolderWalkFound found, void* context);
