// The six templates of the ringing dialogs (dialog units), registered with the program's
// resources.
#pragma once

#include "corv/resources.h"

extern const DialogTemplate RingDialogs[];
extern const int RingDialogCount;
