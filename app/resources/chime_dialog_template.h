// The chime dialog's template (dialog 199), registered with the program's resources.
#pragma once

#include "corv/resources.h"

extern const DialogTemplate ChimeDialogTemplate;
