// The sleep dialog's template (dialog 178), registered with the program's resources.
#pragma once

#include "corv/resources.h"

extern const DialogTemplate SleepDialogTemplate;
