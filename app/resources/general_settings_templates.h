// The templates of the general settings dialog (133) and the colour dialog (328),
// registered with the program's resources.
#pragma once

#include "corv/resources.h"

extern const DialogTemplate GeneralSettingsTemplates[];
extern const int GeneralSettingsTemplateCount;
