// ReadAsxPlayList: the playable files an ASX playlist names, and what the user is told
// about the rest.
#include "app/sound/asx_scanner.h"
#include "app/sound/play_list.h"
#include "corv/files.h"
#include "corv/text.h"
#include "corv/window.h"

namespace {

constexpr const WCHAR* AsxCaption = u"Corvane";
constexpr DWORD ReadChunkBytes = 4096;

// What the references of one playlist came to.
struct AsxResult {
  PlayListEntry* first = nullptr;
  PlayListEntry* last = nullptr;
  bool missing = false;      // a reference names no file
  bool unsupported = false;  // a reference names a file that does not play
};

// A reference is a path exactly as written, in the device's code page: no folder is put in
// front of a relative one and a URL is not fetched, so those normally count as missing. So
// does a reference that does not convert or is longer than a device path may be, since no
// file can have that name.
void TakeReference(const char* bytes, int length, bool complete, void* context) {
  auto* result = static_cast<AsxResult*>(context);
  WCHAR path[MAX_PATH];
  int units = 0;
  if (complete && length > 0) {
    units = MultiByteToWideChar(CP_ACP, 0, bytes, length, path, MAX_PATH - 1);
  }
  if (units <= 0) {
    result->missing = true;
    return;
  }
  path[units] = u'\0';
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    result->missing = true;
  } else if (!IsPlayableFile(path)) {
    result->unsupported = true;
  } else if (PlayListEntry* entry = PlayListNewEntry(path, 0)) {
    (result->last == nullptr ? result->first : result->last->Next) = entry;
    result->last = entry;
  }
}

}  // namespace

PlayListEntry* ReadAsxPlayList(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    MessageBoxW(nullptr, u"Невозможно открыть", AsxCaption, MB_OK);
    return nullptr;
  }

  AsxResult result;
  AsxScanner scanner;
  AsxScannerStart(&scanner, TakeReference, &result);
  char chunk[ReadChunkBytes];
  DWORD read = 0;
  while (ReadFile(file, chunk, ReadChunkBytes, &read, nullptr) && read > 0) {
    AsxScannerFeed(&scanner, chunk, static_cast<int>(read));
  }
  CloseHandle(file);

  if (!scanner.AsxSeen) {
    PlayListFree(result.first);
    MessageBoxW(nullptr, u"Неподдерживаемый тип плейлиста", AsxCaption, MB_OK | MB_ICONWARNING);
    return nullptr;
  }
  // Missing files are told before unsupported ones; an empty result is the caller's to tell.
  if (result.first != nullptr && result.missing) {
    MessageBoxW(nullptr, u"Не вся музыка из плейлиста найдена", AsxCaption,
                MB_OK | MB_ICONINFORMATION);
  } else if (result.first != nullptr && result.unsupported) {
    MessageBoxW(nullptr, u"Не вся музыка из плейлиста поддерживается Corvane", AsxCaption,
                MB_OK | MB_ICONINFORMATION);
  }
  return result.first;
}
