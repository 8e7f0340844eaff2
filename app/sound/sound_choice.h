// Which file a ring or a chime plays: the user's own sound, else the built-in one, else
// nothing and a message. The alarm ringing dialog, the countdown ringing dialog and the
// hourly chime choose alike.
#pragma once

#include "corv/window.h"

// "Cannot find the file <path>; choose a supported file type", with the built-in sound's
// path: the countdown ring and the hourly chime when neither their own nor the built-in
// sound exists.
constexpr WCHAR MissingSoundFormat[] =
    u"Невозможно найти файл  %s. Выбирите поддерживаемый тип файла..";

// "<InstallDir>\sounds\<file name>", one of the built-in sounds.
void BuiltInSoundPath(LPCWSTR file_name, LPWSTR path, int capacity);
// The file exists (its attributes can be read).
bool SoundFileExists(LPCWSTR path);

// Fills path (MAX_PATH characters) with the sound to play: chosen, unless it is empty or
// the built-in sound's bare name; the built-in sound when that file does not exist. With
// neither, shows missing_format (its %s filled with the built-in path) captioned "Error",
// owned by owner, and answers false.
bool ResolveSoundFile(LPCWSTR chosen, LPCWSTR built_in_name, LPCWSTR missing_format, HWND owner,
                      LPWSTR path);
