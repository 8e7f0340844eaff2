// The reason of the last failed FSOUND call, kept for each thread.
#pragma once

#include "corv/fsound.h"

namespace corv::sound {

void set_last_error(FMOD_ERRORS error);
FMOD_ERRORS last_error();

}  // namespace corv::sound
