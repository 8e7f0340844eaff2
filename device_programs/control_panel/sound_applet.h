// The control panel's sound settings: a full-screen dialog that sets the device's volume
// and its sound profile (sound on, or vibrate with the sound muted).
#pragma once

#include "corv/types.h"

// Shows the dialog until OK (the settings are written) or cancel (nothing changes).
void RunSoundApplet(HINSTANCE instance);
