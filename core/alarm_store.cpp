#include "core/alarm_store.h"

#include <new>

#include "core/program_texts.h"
#include "core/registry_access.h"
#include "corv/shell.h"
#include "corv/text.h"

Alarm* AlarmTable = nullptr;
WCHAR AppDataDir[MAX_PATH];

namespace {

constexpr WCHAR AlarmsKeyPath[] = u"Software\\Marlstone\\Corvane\\Alarms";
constexpr WCHAR AppDataFallback[] = u"\\IPSM\\Application Data";
constexpr WCHAR BuiltInAlarmSound[] = u"buzz.wav";

// Index 3 gives the key name "3". wsprintfW is told no buffer size; the longest int takes 11
// characters and a terminator, which fits the callers' 16.
void IndexName(int index, WCHAR* name) { wsprintfW(name, u"%d", index); }

// Writes the user's eight values in their fixed order, then flushes so a program started
// a moment later reads them.
void WriteAlarmValues(HKEY alarms, int index) {
  WCHAR name[16];
  IndexName(index, name);
  HKEY key = OpenKeyCreating(alarms, name);
  if (key == nullptr) return;
  const Alarm& alarm = AlarmTable[index];
  WriteNumber(key, u"AlarmOn", alarm.AlarmOn ? 1 : 0);
  WriteNumber(key, u"AThour", alarm.AThour);
  WriteNumber(key, u"ATmin", alarm.ATmin);
  WriteText(key, u"AlarmSound", alarm.AlarmSound);
  WriteText(key, u"AlarmName", alarm.AlarmName);
  WriteNumber(key, u"UseSystemVol", alarm.UseSystemVol ? 1 : 0);
  WriteNumber(key, u"Volume", static_cast<DWORD>(alarm.Volume));
  WriteNumber(key, u"Days", alarm.Days);
  RegFlushKey(key);
  RegCloseKey(key);
}

// The alarm's own key below the Alarms key, created when missing; null when it cannot be.
HKEY OpenAlarmKey(int index, bool create) {
  HKEY alarms = OpenKeyCreating(HKEY_LOCAL_MACHINE, AlarmsKeyPath);
  if (alarms == nullptr) return nullptr;
  WCHAR name[16];
  IndexName(index, name);
  // With create false, a missing alarm key gives null, though the parent Alarms key has been
  // created either way. The opened key stays valid after its parent is closed.
  HKEY key = create ? OpenKeyCreating(alarms, name) : OpenKeyExisting(alarms, name);
  RegCloseKey(alarms);
  return key;
}

}  // namespace

bool CreateAlarmTable() {
  AlarmTable = new (std::nothrow) Alarm[AlarmCount];
  if (AlarmTable == nullptr) return false;

  // The fallback goes in first, so a failed folder lookup still leaves a path and the function
  // still returns true.
  lstrcpyW(AppDataDir, AppDataFallback);
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &items))) return true;
  SHGetPathFromIDListW(items, AppDataDir);
  IMalloc* allocator = nullptr;
  // The shell allocated the item list, so its own allocator must free it, before that allocator is
  // released.
  if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
    allocator->Free(items);
    allocator->Release();
  }
  return true;
}

void ResetAlarms() {
  if (AlarmTable == nullptr) return;
  for (int index = 0; index < AlarmCount; ++index) {
    Alarm& alarm = AlarmTable[index];
    alarm.AlarmHandle = 0;
    alarm.AlarmOn = FALSE;
    alarm.AThour = 7;
    alarm.ATmin = 0;
    alarm.Days = EveryDay;
    alarm.UseSystemVol = FALSE;
    alarm.Volume = 8;
    lstrcpyW(alarm.AlarmSound, BuiltInAlarmSound);
    // The default name is defined by each program, so the copy is cut to the record's capacity.
    lstrcpynW(alarm.AlarmName, DefaultAlarmName, AlarmNameCapacity);
  }
}

void LoadAlarms() {
  if (AlarmTable == nullptr) return;
  HKEY alarms = OpenKeyCreating(HKEY_LOCAL_MACHINE, AlarmsKeyPath);
  if (alarms == nullptr) return;
  for (int index = 0; index < AlarmCount; ++index) {
    WCHAR name[16];
    IndexName(index, name);
    HKEY key = OpenKeyExisting(alarms, name);
    // An alarm without a key keeps what its record already holds, normally the defaults.
    if (key == nullptr) continue;
    Alarm& alarm = AlarmTable[index];
    ReadBoolean(key, u"AlarmOn", &alarm.AlarmOn);
    ReadNumber(key, u"AThour", &alarm.AThour);
    ReadNumber(key, u"ATmin", &alarm.ATmin);
    ReadText(key, u"AlarmSound", alarm.AlarmSound, AlarmSoundCapacity);
    ReadText(key, u"AlarmName", alarm.AlarmName, AlarmNameCapacity);
    ReadBoolean(key, u"UseSystemVol", &alarm.UseSystemVol);
    ReadSignedNumber(key, u"Volume", &alarm.Volume);
    ReadNumber(key, u"Days", &alarm.Days);
    ReadNumber(key, u"AlarmHandle", &alarm.AlarmHandle);
    RegCloseKey(key);
  }
  RegCloseKey(alarms);
}

void SaveAlarms() {
  if (AlarmTable == nullptr) return;
  HKEY alarms = OpenKeyCreating(HKEY_LOCAL_MACHINE, AlarmsKeyPath);
  if (alarms == nullptr) return;
  for (int index = 0; index < AlarmCount; ++index) WriteAlarmValues(alarms, index);
  RegCloseKey(alarms);
}

bool IsAlarmIndex(int index) { return index >= 0 && index < AlarmCount; }

void SaveAlarm(int index) {
  if (AlarmTable == nullptr || !IsAlarmIndex(index)) return;
  HKEY alarms = OpenKeyCreating(HKEY_LOCAL_MACHINE, AlarmsKeyPath);
  if (alarms == nullptr) return;
  WriteAlarmValues(alarms, index);
  RegCloseKey(alarms);
}

void SaveAlarmHandle(int index) {
  if (AlarmTable == nullptr || !IsAlarmIndex(index)) return;
  // Creates the key if needed, so a key may hold a handle and none of the user's values.
  HKEY key = OpenAlarmKey(index, true);
  if (key == nullptr) return;
  WriteNumber(key, u"AlarmHandle", AlarmTable[index].AlarmHandle);
  RegFlushKey(key);
  RegCloseKey(key);
}

void ReloadAlarmHandle(int index, Alarm* alarm) {
  if (alarm == nullptr || !IsAlarmIndex(index)) return;
  if (HKEY key = OpenAlarmKey(index, false)) {
    ReadNumber(key, u"AlarmHandle", &alarm->AlarmHandle);
    RegCloseKey(key);
  }
}

bool ReloadAlarmSchedule(int index) {
  if (AlarmTable == nullptr || !IsAlarmIndex(index)) return false;
  HKEY key = OpenAlarmKey(index, false);
  if (key == nullptr) return false;
  Alarm& alarm = AlarmTable[index];
  // Starting from the current record makes a value missing in the registry compare as unchanged.
  Alarm stored = alarm;
  ReadBoolean(key, u"AlarmOn", &stored.AlarmOn);
  ReadNumber(key, u"AThour", &stored.AThour);
  ReadNumber(key, u"ATmin", &stored.ATmin);
  ReadNumber(key, u"Days", &stored.Days);
  RegCloseKey(key);
  // AlarmOn is compared as a truth value: 1 and 2 both mean on and are no change.
  bool changed = (stored.AlarmOn != 0) != (alarm.AlarmOn != 0) || stored.AThour != alarm.AThour ||
                 stored.ATmin != alarm.ATmin || stored.Days != alarm.Days;
  alarm.AlarmOn = stored.AlarmOn;
  alarm.AThour = stored.AThour;
  alarm.ATmin = stored.ATmin;
  alarm.Days = stored.Days;
  return changed;
}

// Needs no AlarmTable. Callers set both outputs beforehand, since they may be left untouched.
bool ReadStoredAlarmState(int index, BOOL* alarm_on, DWORD* handle) {
  if (!IsAlarmIndex(index)) return false;
  HKEY key = OpenAlarmKey(index, false);
  if (key == nullptr) return false;
  ReadBoolean(key, u"AlarmOn", alarm_on);
  ReadNumber(key, u"AlarmHandle", handle);
  RegCloseKey(key);
  return true;
}

LONGLONG ReadSnoozeDue(int index) {
  if (!IsAlarmIndex(index)) return 0;
  HKEY key = OpenAlarmKey(index, false);
  if (key == nullptr) return 0;
  DWORD low = 0;
  DWORD high = 0;
  ReadNumber(key, u"SnoozeFTLow", &low);
  ReadNumber(key, u"SnoozeFTHigh", &high);
  RegCloseKey(key);
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(high) << 32) | low);
}

void SaveSnoozeDue(int index, LONGLONG units) {
  if (!IsAlarmIndex(index)) return;
  HKEY key = OpenAlarmKey(index, true);
  if (key == nullptr) return;
  const auto value = static_cast<ULONGLONG>(units);
  WriteNumber(key, u"SnoozeFTLow", static_cast<DWORD>(value & 0xFFFFFFFFu));
  WriteNumber(key, u"SnoozeFTHigh", static_cast<DWORD>(value >> 32));
  RegFlushKey(key);
  RegCloseKey(key);
}

void FreeAlarmTable() {
  delete[] AlarmTable;
  // Null makes the guards above work again, and a second call does nothing.
  AlarmTable = nullptr;
}
