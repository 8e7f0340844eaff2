// A writer for the store's crash and concurrency tests.
//   corv_store_writer stream            saves all alarms and settings over and over
//   corv_store_writer one INDEX PREFIX  saves alarm INDEX 200 times, named PREFIX<k>
//   corv_store_writer edit INDEX ROUNDS edits alarm INDEX and the chime sound as the user
//                                       would, ROUNDS times, and after each edit checks
//                                       that it is still stored; exits with the number of
//                                       edits found undone (at most 100)
//   corv_store_writer flush INDEX       names alarm INDEX F<k> for k = 1, 2, ..., each saved
//                                       (and so flushed), then prints k on its own line
//   corv_store_writer name INDEX        prints the stored name of alarm INDEX
// Every text it writes carries its generation twice, so a reader can tell a torn value.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/alarm_store.h"
#include "core/settings_store.h"
#include "corv/datetime.h"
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

// Whether the stored name of the alarm and the stored chime sound are the ones given.
bool StillStored(int index, const std::u16string& name, const std::u16string& sound) {
  ResetAlarms();
  LoadAlarms();
  WCHAR saved_sound[MAX_PATH];
  lstrcpyW(saved_sound, Settings.ChimeSound);
  LoadSettings();
  bool stored = name == AlarmTable[index].AlarmName && sound == Settings.ChimeSound;
  lstrcpyW(Settings.ChimeSound, saved_sound);
  return stored;
}

int Edit(int index, int rounds) {
  int undone = 0;
  for (int round = 0; round < rounds; ++round) {
    std::u16string name = u"E" + Number(round);
    std::u16string sound = u"\\My Documents\\chime" + Number(round) + u".wav";
    AlarmTable[index].AlarmOn = TRUE;
    AlarmTable[index].ATmin = static_cast<DWORD>(round % 60);
    lstrcpyW(AlarmTable[index].AlarmName, name.c_str());
    SaveAlarm(index);
    // As the chime dialog does: the handle as stored now, the user's choice beside it.
    ReloadChimeHandle();
    Settings.Chime = TRUE;
    lstrcpyW(Settings.ChimeSound, sound.c_str());
    SaveChimeSettings();
    Sleep(5);
    if (!StillStored(index, name, sound)) ++undone;
  }
  return undone < 100 ? undone : 100;
}

void Flush(int index) {
  for (long generation = 1;; ++generation) {
    lstrcpyW(AlarmTable[index].AlarmName, (u"F" + Number(generation)).c_str());
    SaveAlarm(index);
    std::string line = std::to_string(generation) + "\n";
    if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return;
  }
}

void PrintName(int index) {
  std::u16string name = AlarmTable[index].AlarmName;
  std::string line(name.begin(), name.end());
  line += "\n";
  (void)!::write(1, line.data(), line.size());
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
  if (mode == "flush" && argc == 3) Flush(std::atoi(argv[2]));
  if (mode == "name" && argc == 3) PrintName(std::atoi(argv[2]));
  int result = 0;
  if (mode == "edit" && argc == 4) result = Edit(std::atoi(argv[2]), std::atoi(argv[3]));
  FreeAlarmTable();
  return result;
}
