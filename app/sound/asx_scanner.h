// The byte-level part of the ASX reader: cuts an ASX text into pieces at each '>' and
// hands out the reference of each entry, as ReadAsxPlayList takes them.
//
// A piece is the text from just after one '>' up to the next, line breaks (0x0D, 0x0A)
// removed, so it normally starts with a tag's '<'. Tags are recognised in these exact forms
// only, anywhere in a piece: "<ASX" starts the playlist (nothing counts before it),
// "<ENTRY" opens an entry, "</ENTRY" closes it, and the first "<ref" or "<REF" of an open
// entry gives its reference: the text between the first two double quotes after its "href"
// (or, without one, "HREF") attribute. Only the first reference of an entry is taken.
#pragma once

// Bytes a piece keeps; later bytes of a longer piece are dropped. Room for the longest
// device path (MAX_PATH - 1 characters) in UTF-8, three bytes a character, with its tag.
constexpr int AsxPieceBytes = 519 + 2 * 259;

// Receives one reference: its bytes as written (not terminated). complete is false when
// the piece was cut short before the reference's closing quote, so the bytes are only its
// beginning.
using AsxReferenceFound = void (*)(const char* bytes, int length, bool complete, void* context);

struct AsxScanner {
  char Piece[AsxPieceBytes + 1];  // the piece so far, terminated when examined
  int PieceLength;                // bytes in Piece
  bool PieceCut;                  // bytes of this piece were dropped
  bool AsxSeen;                   // "<ASX" was seen
  bool InEntry;                   // inside an entry that has not given its reference yet
  AsxReferenceFound Found;
  void* Context;
};

// A scanner at the start of a text.
void AsxScannerStart(AsxScanner* scanner, AsxReferenceFound found, void* context);
// Goes on with the next bytes of the text.
void AsxScannerFeed(AsxScanner* scanner, const char* bytes, int count);
