// The program entry. Each program defines WinMain; the device's start-up code calls it
// with the command line exactly as the starter gave it, and the program's exit code is
// WinMain's result.
#pragma once

#include "corv/types.h"

constexpr int SW_SHOW = 5;

int WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPWSTR command_line, int show);
