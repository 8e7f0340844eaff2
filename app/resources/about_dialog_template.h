// The about box's template (dialog 173), registered with the program's resources.
#pragma once

#include "corv/resources.h"

extern const DialogTemplate AboutDialogTemplates[];
extern const int AboutDialogTemplateCount;
