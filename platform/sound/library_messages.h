// The sound libraries' own messages go to the device log, never to the user's terminal:
// ALSA's (through its error handler), SDL's (through its log output) and libmpg123's,
// which libsndfile uses for MP3 and which would print its warnings to stderr.
#pragma once

namespace corv::sound {

// Routes ALSA's and SDL's messages into the device log. Call before the audio output is
// first opened; only the first call does anything. libmpg123 is kept quiet from the start
// (see library_messages.cpp).
void route_library_messages();

}  // namespace corv::sound
