// SDL2 and SDL2_ttf are loaded at their first call (sdl_libraries.cpp).
#pragma once

namespace corv {

// Loads them in the background now, for a program that is about to draw: its first text
// then finds them loaded, and its own work meanwhile goes on. Once per process.
void preload_sdl_libraries();

}  // namespace corv
