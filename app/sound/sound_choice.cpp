// The choice between the user's own sound and the built-in one.
#include "app/sound/sound_choice.h"

#include "core/settings_store.h"
#include "corv/files.h"
#include "corv/text.h"

namespace {

constexpr int MessageCapacity = MAX_PATH + 128;

}  // namespace

void BuiltInSoundPath(LPCWSTR file_name, LPWSTR path, int capacity) {
  wnsprintfW(path, capacity, u"%s\\sounds\\%s", Settings.InstallDir, file_name);
}

bool SoundFileExists(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool ResolveSoundFile(LPCWSTR chosen, LPCWSTR built_in_name, LPCWSTR missing_format, HWND owner,
                      LPWSTR path) {
  WCHAR builtIn[MAX_PATH];
  BuiltInSoundPath(built_in_name, builtIn, MAX_PATH);
  // The built-in sound is stored by its bare name (or not at all).
  bool own = chosen[0] != 0 && lstrcmpW(chosen, built_in_name) != 0;
  lstrcpynW(path, own ? chosen : builtIn, MAX_PATH);
  // An own sound that is gone falls back without a word.
  if (SoundFileExists(path)) return true;
  lstrcpynW(path, builtIn, MAX_PATH);
  if (SoundFileExists(path)) return true;
  WCHAR text[MessageCapacity];
  wnsprintfW(text, MessageCapacity, missing_format, builtIn);
  MessageBoxW(owner, text, u"Error", MB_OK | MB_ICONERROR);
  return false;
}
