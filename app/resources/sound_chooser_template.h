// The sound chooser's template (dialog units), registered with the program's resources.
#pragma once

#include "corv/resources.h"

extern const DialogTemplate SoundChooserTemplate;
