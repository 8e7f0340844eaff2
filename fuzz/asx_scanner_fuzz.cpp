// The ASX reader's scanner on any bytes, fed in pieces of the sizes the input's first byte
// picks: every reference it hands out lies inside its piece.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/sound/asx_scanner.h"

namespace {

void check_reference(const char* bytes, int length, bool, void* context) {
  auto* scanner = static_cast<AsxScanner*>(context);
  if (length < 0 || length > AsxPieceBytes || bytes < scanner->Piece ||
      bytes + length > scanner->Piece + AsxPieceBytes + 1) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t chunk = 1 + data[0] % 64;
  AsxScanner scanner;
  AsxScannerStart(&scanner, check_reference, &scanner);
  for (size_t at = 1; at < size; at += chunk) {
    size_t count = size - at < chunk ? size - at : chunk;
    AsxScannerFeed(&scanner, reinterpret_cast<const char*>(data + at), static_cast<int>(count));
  }
  return 0;
}
