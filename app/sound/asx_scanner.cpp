// Cutting an ASX text into pieces and finding its entries' references.
#include "app/sound/asx_scanner.h"

#include <cstring>
#include <string_view>

namespace {

constexpr char Quote = '"';

bool Has(std::string_view piece, std::string_view word) {
  return piece.find(word) != std::string_view::npos;
}

// The reference of a "<ref" piece; nothing when it has no href attribute or no opening
// quote after it.
void TakeReference(AsxScanner* scanner, std::string_view piece) {
  size_t word = piece.find("href");
  if (word == std::string_view::npos) word = piece.find("HREF");
  if (word == std::string_view::npos) return;
  size_t open = piece.find(Quote, word + 4);
  if (open == std::string_view::npos) return;
  std::string_view rest = piece.substr(open + 1);
  size_t close = rest.find(Quote);
  bool complete = close != std::string_view::npos || !scanner->PieceCut;
  std::string_view reference = rest.substr(0, close);
  scanner->Found(reference.data(), static_cast<int>(reference.size()), complete, scanner->Context);
}

void ExaminePiece(AsxScanner* scanner) {
  scanner->Piece[scanner->PieceLength] = '\0';
  // Searches stop at a zero byte, as in a terminated text.
  std::string_view piece(scanner->Piece, std::strlen(scanner->Piece));
  if (Has(piece, "<ASX")) scanner->AsxSeen = true;
  if (!scanner->AsxSeen) return;
  if (Has(piece, "<ENTRY")) {
    scanner->InEntry = true;
  } else if (scanner->InEntry && (Has(piece, "<ref") || Has(piece, "<REF"))) {
    TakeReference(scanner, piece);
    scanner->InEntry = false;
  } else if (Has(piece, "</ENTRY")) {
    scanner->InEntry = false;
  }
}

}  // namespace

void AsxScannerStart(AsxScanner* scanner, AsxReferenceFound found, void* context) {
  scanner->PieceLength = 0;
  scanner->PieceCut = false;
  scanner->AsxSeen = false;
  scanner->InEntry = false;
  scanner->Found = found;
  scanner->Context = context;
}

void AsxScannerFeed(AsxScanner* scanner, const char* bytes, int count) {
  for (int index = 0; index < count; ++index) {
    char byte = bytes[index];
    if (byte == '\r' || byte == '\n') continue;
    if (byte == '>') {
      ExaminePiece(scanner);
      scanner->PieceLength = 0;
      scanner->PieceCut = false;
    } else if (scanner->PieceLength < AsxPieceBytes) {
      scanner->Piece[scanner->PieceLength++] = byte;
    } else {
      scanner->PieceCut = true;
    }
  }
}
