// Registry values as another program (or `corv reg set`) may leave them: any type, any
// size, any bytes under the alarms' and the settings' keys. The programs' loads keep every
// field within its record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/alarm_store.h"
#include "core/settings_store.h"
#include "corv/registry.h"
#include "corv/text.h"

extern const WCHAR DefaultAlarmName[] = u"БезИмени";
extern const WCHAR AlarmNotSetText[] = u"Сигнал не установлен";

namespace {

constexpr const char16_t* kNames[] = {u"AlarmOn",   u"AThour", u"ATmin",      u"AlarmSound",
                                      u"AlarmName", u"Volume", u"Days",       u"SnoozeTime",
                                      u"SleepPath", u"Color",  u"ChimeSound", u"CDFTLow"};
constexpr const char16_t* kKeys[] = {u"Software\\Marlstone\\Corvane",
                                     u"Software\\Marlstone\\Corvane\\Alarms\\0",
                                     u"Software\\Marlstone\\Corvane\\Alarms\\9"};

struct FuzzDevice {
  std::filesystem::path folder;
  FuzzDevice() {
    char pattern[] = "/tmp/corv-fuzz-XXXXXX";
    folder = ::mkdtemp(pattern);
    ::setenv("CORV_DEVICE", folder.c_str(), 1);
    CreateAlarmTable();
  }
  ~FuzzDevice() {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
};

bool terminated(const WCHAR* text, int capacity) {
  for (int at = 0; at < capacity; ++at) {
    if (text[at] == 0) return true;
  }
  return false;
}

}  // namespace

// Input: records of [key index, name index, type, length, bytes...].
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzDevice device;
  for (size_t at = 0; at + 4 <= size;) {
    const char16_t* key_path = kKeys[data[at] % 3];
    const char16_t* name = kNames[data[at + 1] % 12];
    DWORD type = data[at + 2] % 8;
    size_t length = data[at + 3];
    at += 4;
    if (length > size - at) length = size - at;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, nullptr, 0, 0, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
      RegSetValueExW(key, name, 0, type, data + at, static_cast<DWORD>(length));
      RegCloseKey(key);
    }
    at += length;
  }
  LoadSettings();
  ResetAlarms();
  LoadAlarms();
  for (int index = 0; index < AlarmCount; ++index) {
    const Alarm& alarm = AlarmTable[index];
    if (!terminated(alarm.AlarmName, sizeof alarm.AlarmName / sizeof(WCHAR)) ||
        !terminated(alarm.AlarmSound, sizeof alarm.AlarmSound / sizeof(WCHAR))) {
      std::abort();
    }
  }
  if (!terminated(Settings.SleepPath, MAX_PATH) || !terminated(Settings.ChimeSound, MAX_PATH)) {
    std::abort();
  }
  // The next input starts from none of these values.
  for (const char16_t* key_path : kKeys) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, 0, &key) != ERROR_SUCCESS) continue;
    for (const char16_t* name : kNames) RegDeleteValueW(key, name);
    RegCloseKey(key);
  }
  return 0;
}
