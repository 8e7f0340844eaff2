// Play lists: chains of sound files that the sleep player plays and the sound chooser
// offers, and everything that fills them (the type tests, the ASX reader, the folder scan).
//
//   PlayListEntry* list = BuildSleepList(SleepPathType, SleepPath);   // none: nothing found
//   for (PlayListEntry* entry = list; entry != nullptr; entry = entry->Next) { ... }
//   PlayListFree(list);
//
// The builder of a list owns it and releases it with PlayListFree. Entries are allocated one
// by one; a list is given by its first entry, nullptr for the empty list. Paths are device
// paths of at most MAX_PATH - 1 characters, the longest the device allows.
#pragma once

#include "core/settings_store.h"  // SleepPathFolder, SleepPathPlaylist, SleepPathFile
#include "corv/types.h"

struct PlayListEntry {
  WCHAR Path[MAX_PATH];  // full path of a sound file (or of an ASX file in the chooser)
  BYTE OnCard;           // the scans set it: 1 when Path is not below the scan's first root
  PlayListEntry* Next;   // nullptr at the end
};

// A name longer than 4 characters ending in ".wav", ".ogg" or ".mp3", ignoring case.
bool IsPlayableFile(LPCWSTR name);
// A name longer than 4 characters ending in ".asx", ignoring case.
bool IsPlayListFile(LPCWSTR name);

// A new unlinked entry holding path; nullptr when memory is short or the path is longer
// than an entry holds.
PlayListEntry* PlayListNewEntry(LPCWSTR path, BYTE onCard);
// Links entry at the end of list and returns the list's first entry (entry itself when the
// list was empty).
PlayListEntry* PlayListAppend(PlayListEntry* list, PlayListEntry* entry);
// Inserts entry before the first entry whose file-name part (PathFileName) is greater by an
// ordinal comparison of UTF-16 units, after every equal one; returns the first entry.
PlayListEntry* PlayListInsertSorted(PlayListEntry* list, PlayListEntry* entry);
// Orders a whole list as PlayListInsertSorted of each entry in turn would, in n log n
// steps; returns the new first entry.
PlayListEntry* PlayListSortByName(PlayListEntry* list);
// Releases every entry of a list; nothing for nullptr.
void PlayListFree(PlayListEntry* list);

// The playable files an ASX playlist names, in its order; nullptr when it names none. Tells
// the user in a message box when the file cannot be opened, is no ASX playlist, or names
// files that are missing or not playable (and others that are).
PlayListEntry* ReadAsxPlayList(LPCWSTR path);
// Every playable file in folder and all folders below it, ordered by file name alone;
// nullptr when there is none.
PlayListEntry* ScanFolderPlayList(LPCWSTR folder);
// The sleep list for SleepPathType and SleepPath: a folder's scan, an ASX playlist's files,
// or a list of the one file when it exists; nullptr otherwise.
PlayListEntry* BuildSleepList(int pathType, LPCWSTR path);
