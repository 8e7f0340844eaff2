// The texts in which the main program's and the chime player's copies of the chime sound
// differ. Each program defines them in its own source.
#pragma once

#include "corv/types.h"

// Caption of the box after each failed open (its text is the path): "Неудалось" in the
// main program, "Open Failed" in the chime player.
extern const WCHAR ChimeOpenFailedCaption[];
// Text of the box after the last failed open (caption "Error"): "Невозможно проиграть!"
// in the main program, "Unable to play sound!" in the chime player.
extern const WCHAR ChimeUnplayableText[];
