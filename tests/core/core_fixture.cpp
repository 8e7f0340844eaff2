/*
 * Plants and reads back registry values for the core tests, all below HKEY_LOCAL_MACHINE. The
 * number and text writers turn their value into raw bytes and pass them to the byte writer, which
 * creates the key if needed and also lets a test store a value of the wrong type or size. The
 * readers open keys without creating them, so a lookup leaves no key behind.
 */
#include "core/core_fixture.h"

#include <vector>

// The programs' own texts, as the main program has them.
extern const WCHAR DefaultAlarmName[] = u"БезИмени";
// A const at namespace scope is otherwise internal to its source file; extern lets other files
// link to both texts.
extern const WCHAR AlarmNotSetText[] = u"Сигнал не установлен";

namespace corv::testing {

// An existing key is opened with its values intact. The caller owns the handle and must close it.
HKEY CoreTest::Key(const std::u16string& path) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  return key;
}

void CoreTest::SetNumber(const std::u16string& key, const std::u16string& name, DWORD value) {
  SetBytes(key, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4));
}

void CoreTest::SetText(const std::u16string& key, const std::u16string& name,
                       const std::u16string& text) {
  // The size includes the terminator, at two bytes a character: a text of 6 letters is stored as
  // 14 bytes.
  SetBytes(key, name, REG_SZ,
           std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2));
}

void CoreTest::SetBytes(const std::u16string& key, const std::u16string& name, DWORD type,
                        const std::string& bytes) {
  HKEY opened = Key(key);
  ASSERT_EQ(RegSetValueExW(opened, name.c_str(), 0, type,
                           reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(opened);
}

bool CoreTest::GetNumber(const std::u16string& key, const std::u16string& name, DWORD* value) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, 0, &opened) != ERROR_SUCCESS) return false;
  DWORD size = sizeof *value;
  DWORD type = 0;
  LONG result = RegQueryValueExW(opened, name.c_str(), nullptr, &type,
                                 reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(opened);
  // A value of another type or size counts as missing, though *value may already have been
  // overwritten by then.
  return result == ERROR_SUCCESS && type == REG_DWORD && size == 4;
}

// The type is handed back, not checked, and the outputs are written only on success.
bool CoreTest::GetText(const std::u16string& key, const std::u16string& name,
                       std::u16string* text, DWORD* type, DWORD* size) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, 0, &opened) != ERROR_SUCCESS) return false;
  // Starts zero-filled, so a shorter value stored without a terminator still ends properly.
  std::vector<WCHAR> buffer(2048);
  DWORD bytes = static_cast<DWORD>(buffer.size() * 2);
  DWORD stored_type = 0;
  LONG result = RegQueryValueExW(opened, name.c_str(), nullptr, &stored_type,
                                 reinterpret_cast<BYTE*>(buffer.data()), &bytes);
  RegCloseKey(opened);
  if (result != ERROR_SUCCESS) return false;
  if (type != nullptr) *type = stored_type;
  if (size != nullptr) *size = bytes;
  *text = std::u16string(buffer.data());
  return true;
}

bool CoreTest::KeyExists(const std::u16string& path) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

}  // namespace corv::testing
