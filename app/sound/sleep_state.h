// The sleep player's state that the status texts read: the track that plays and the
// player's pause and stop time. The player itself fills these.
#pragma once

#include <atomic>
#include <cstdint>

#include "corv/datetime.h"
#include "corv/types.h"

constexpr int TrackTitleCapacity = 256;  // with the terminator
constexpr int TrackArtistCapacity = 255;
constexpr int TrackAlbumCapacity = 256;

extern WCHAR TrackTitle[TrackTitleCapacity];
extern WCHAR TrackArtist[TrackArtistCapacity];
extern WCHAR TrackAlbum[TrackAlbumCapacity];
// Set (possibly on the sound engine's thread) whenever new track texts were stored;
// the status texts show them once a second and clear it.
extern std::atomic<uint8_t> TrackInfoChanged;
// True while playback is paused.
extern BYTE SleepPaused;
// Local time at which a timed sleep ends.
extern FILETIME SleepStopTime;
