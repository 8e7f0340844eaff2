/*
 * Defines the sleep status data, zeroed so the texts start empty.
 */
#include "app/sound/sleep_state.h"

WCHAR TrackTitle[TrackTitleCapacity];
WCHAR TrackArtist[TrackArtistCapacity];
WCHAR TrackAlbum[TrackAlbumCapacity];
std::atomic<uint8_t> TrackInfoChanged{0};
BYTE SleepPaused = 0;
FILETIME SleepStopTime{};
