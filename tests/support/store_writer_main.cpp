// A writer for the store's crash and concurrency tests.
//   corv_store_writer stream            saves all alarms and settings over and over
//   corv_store_writer one INDEX PREFIX  saves alarm INDEX 200 times, named PREFIX<k>
// Every text it writes carries its generation twice, so a reader can tell a torn value.
#include <cstdlib>
#include <string>

#include "core/alarm_store.h"
#include "core/settings_store.h"
#include "corv/text.h"

extern const WCHAR DefaultAlarmName[] = u"БезИмени";
extern const WCHAR AlarmNotSetText[] = u"Сигнал не установлен";

namespace {

std::u16string Number(long value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

void Stream() {
  for (long generation = 1;; ++generation) {
    std::u16string tag = Number(generation);
    for (int index = 0; index < AlarmCount; ++index) {
      Alarm& alarm = AlarmTable[index];
      alarm.AThour = static_cast<DWORD>(generation % 24);
      alarm.ATmin = static_cast<DWORD>(generation % 60);
      alarm.Volume = static_cast<LONG>(generation);
      lstrcpyW(alarm.AlarmName, (u"N" + tag + u"=" + tag).c_str());
      lstrcpyW(alarm.AlarmSound, (u"S" + tag + std::u16string(200, u'ы') + tag).c_str());
    }
    SaveAlarms();
    Settings.SnoozeTime = static_cast<DWORD>(generation);
    lstrcpyW(Settings.SleepPath, (u"P" + tag + std::u16string(200, u'п') + tag).c_str());
    SaveSettings();
  }
}

void One(int index, const std::string& prefix) {
  std::u16string wide_prefix(prefix.begin(), prefix.end());
  for (int round = 0; round < 200; ++round) {
    AlarmTable[index].ATmin = static_cast<DWORD>(round % 60);
    lstrcpyW(AlarmTable[index].AlarmName, (wide_prefix + Number(round)).c_str());
    SaveAlarm(index);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  LoadSettings();
  if (!CreateAlarmTable()) return 1;
  ResetAlarms();
  LoadAlarms();
  std::string mode = argv[1];
  if (mode == "stream") Stream();
  if (mode == "one" && argc == 4) One(std::atoi(argv[2]), argv[3]);
  FreeAlarmTable();
  return 0;
}
