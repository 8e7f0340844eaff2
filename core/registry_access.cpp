#include "core/registry_access.h"

#include "corv/text.h"

HKEY OpenKeyCreating(HKEY parent, LPCWSTR subkey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, subkey, 0, 0, &key) == ERROR_SUCCESS) return key;
  HKEY created = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(parent, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, 0, nullptr, &created,
                      &disposition) == ERROR_SUCCESS) {
    RegCloseKey(created);
  }
  if (RegOpenKeyExW(parent, subkey, 0, 0, &key) == ERROR_SUCCESS) return key;
  return nullptr;
}

HKEY OpenKeyExisting(HKEY parent, LPCWSTR subkey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, subkey, 0, 0, &key) == ERROR_SUCCESS) return key;
  return nullptr;
}

bool ReadNumber(HKEY key, LPCWSTR name, DWORD* field) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  // A shorter value would leave part of the field from before: take only whole numbers.
  if (size != sizeof value) return false;
  *field = value;
  return true;
}

bool ReadSignedNumber(HKEY key, LPCWSTR name, LONG* field) {
  DWORD value = 0;
  if (!ReadNumber(key, name, &value)) return false;
  *field = static_cast<LONG>(value);
  return true;
}

bool ReadBoolean(HKEY key, LPCWSTR name, BOOL* field) {
  DWORD value = 0;
  if (!ReadNumber(key, name, &value)) return false;
  *field = value != 0 ? 1 : 0;
  return true;
}

bool ReadText(HKEY key, LPCWSTR name, WCHAR* field, int capacity) {
  // Read into a copy, so a value that turns out not to be a usable text leaves the field.
  WCHAR buffer[1024];
  if (capacity <= 0 || capacity > 1024) return false;
  DWORD size = static_cast<DWORD>(capacity) * sizeof(WCHAR);
  if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  int characters = static_cast<int>(size / sizeof(WCHAR));
  int length = 0;
  while (length < characters && buffer[length] != 0) ++length;
  // Stored without a terminator and filling the whole field: it does not fit.
  if (length == capacity) return false;
  buffer[length] = 0;
  lstrcpynW(field, buffer, capacity);
  return true;
}

void WriteNumber(HKEY key, LPCWSTR name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void WriteText(HKEY key, LPCWSTR name, LPCWSTR text) {
  DWORD size = static_cast<DWORD>(lstrlenW(text) + 1) * sizeof(WCHAR);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
}
