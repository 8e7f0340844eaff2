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
// - ID3v2 frames: the first byte is the text encoding. 0 the device's code page (Latin-1
//   on a UTF-8 device when the bytes are not UTF-8 and look like Latin-1); 1 UTF-16 in the
//   order its byte-order mark gives (little-endian without one), the mark dropped; 2
//   (UTF-16 big-endian) and 3 (UTF-8) are not used.
// - ID3v1 fields: as encoding 0. Vorbis comments: UTF-8. Other types: the device's code
//   page.
// Control characters become spaces and blanks at either end go. Text that does not decode
// gives false; text is written in every case.
bool TagText(int type, const void* value, int length, WCHAR (&text)[TagTextCapacity]);

// Fills TrackTitle, TrackArtist and TrackAlbum (app/sound/sleep_state.h) from the stream's
// fields and sets TrackInfoChanged. A kind without a usable field gets its default: the
// file-name part of widePath without its extension, "<Неизвестный>", the empty text.
void ReadTrackInfo(FSOUND_STREAM* stream, LPCWSTR widePath);
