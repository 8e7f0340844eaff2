// The main program's resources, handed to the device at start-up.
#pragma once

void RegisterProgramResources();
