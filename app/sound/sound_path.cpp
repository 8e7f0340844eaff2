#include "app/sound/sound.h"
#include "corv/text.h"

bool SoundPathToMultibyte(LPCWSTR path, char (&bytes)[SoundPathBytes]) {
  bytes[0] = '\0';
  if (path == nullptr) return false;
  // The conversion fails, writing nothing usable, for a character the code page lacks and
  // for a result longer than the buffer; either way the engine gets the empty path.
  if (WideCharToMultiByte(CP_ACP, 0, path, -1, bytes, SoundPathBytes, nullptr, nullptr) == 0) {
    bytes[0] = '\0';
    return false;
  }
  return true;
}
