// The template of the alarm settings dialog (dialog units), registered with the program's
// resources.
#pragma once

#include "corv/resources.h"

extern const DialogTemplate AlarmDialogTemplates[];
extern const int AlarmDialogTemplateCount;
