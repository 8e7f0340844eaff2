// The templates of the dialogs built on a TimeSpinner (dialog units): the snooze time and
// the countdown, registered with the program's resources.
#pragma once

#include "corv/resources.h"

extern const DialogTemplate SpinnerDialogTemplates[];
extern const int SpinnerDialogTemplateCount;
