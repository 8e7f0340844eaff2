// The title, artist and album of the sleep player's track, from the stream's tag fields.
#pragma once

#include "corv/fsound.h"
#include "corv/types.h"

// Characters a tag text keeps, the terminator included (254 characters at most).
constexpr int TagTextCapacity = 255;

// Converts one tag field's value (as FSOUND_Stream_GetTagField hands it out: length bytes
// followed by zero bytes) into text, at most TagTextCapacity - 1 characters. The text
// stops at the first terminator, so a field holding a list gives its first value. True
// when the result is not empty.
// - ID3v2 frames: the first byte is the text encoding. 0 Latin-1; 1 UTF-16 in the order
//   its byte-order mark gives (little-endian without one), the mark dropped; 2 UTF-16
//   big-endian; 3 UTF-8.
// - ID3v1 fields: Latin-1. Vorbis comments: UTF-8. Other types: the device's code page.
// Text that does not decode gives false; text is written in every case.
bool TagText(int type, const void* value, int length, WCHAR (&text)[TagTextCapacity]);

// Fills TrackTitle, TrackArtist and TrackAlbum (app/sound/sleep_state.h) from the stream's
// fields and sets TrackInfoChanged. A kind without a usable field gets its default: the
// file-name part of widePath, "<Неизвестный>", the empty text.
void ReadTrackInfo(FSOUND_STREAM* stream, LPCWSTR widePath);
