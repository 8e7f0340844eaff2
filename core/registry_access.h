// How the alarm core reads and writes the registry: open a key, creating it when
// missing; read each value on its own, keeping the field when the value is missing or
// does not fit; store texts as REG_SZ with their terminator.
#pragma once

#include "corv/registry.h"

// Opens the key; when that fails, creates it (non-volatile) and closes it, then opens it
// once more. Null when the second open fails too.
HKEY OpenKeyCreating(HKEY parent, LPCWSTR subkey);
// Opens an existing key; null when it does not exist.
HKEY OpenKeyExisting(HKEY parent, LPCWSTR subkey);

// Each returns whether the field was replaced. A number must be stored in exactly four
// bytes; a text must fit its field with its terminator.
bool ReadNumber(HKEY key, LPCWSTR name, DWORD* field);
bool ReadSignedNumber(HKEY key, LPCWSTR name, LONG* field);
// Any non-zero stored number reads as 1.
bool ReadBoolean(HKEY key, LPCWSTR name, BOOL* field);
bool ReadText(HKEY key, LPCWSTR name, WCHAR* field, int capacity);

void WriteNumber(HKEY key, LPCWSTR name, DWORD value);
void WriteText(HKEY key, LPCWSTR name, LPCWSTR text);
