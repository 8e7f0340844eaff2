// The real folders a folder walk has listed, so that each is listed once however many
// paths lead to it (a linked-in music folder may link back to a folder above it, or two
// links may lead to one folder).
//
// A folder is told by the dwOID its parent's listing gave: the device's digest of which
// real folder it is, equal for every path to one folder and rarely equal for two. Only
// when two digests are equal are the folders opened and compared by volume and file index
// (GetFileInformationByHandle), so a walk without such pairs costs no extra calls.
#pragma once

#include <cstddef>

#include "corv/types.h"

struct VisitedFolder;

struct VisitedFolders {
  VisitedFolder* slots = nullptr;  // open addressing by digest; doubled when half full
  size_t capacity = 0;
  size_t count = 0;
};

// The path of the walk's folder number index.
using WalkPathAt = LPCWSTR (*)(const void* walk, int index);

// True when the walk's folder number index (digest oid) is none listed before, and
// remembers it. The paths of earlier folders are asked of pathAt when digests are equal.
// A folder that cannot be told apart (it cannot be opened, memory is short) counts as new:
// listing a folder twice beats losing one.
bool VisitFirstTime(VisitedFolders& visited, WalkPathAt pathAt, const void* walk, int index,
                    DWORD oid);
void VisitedFree(VisitedFolders& visited);
