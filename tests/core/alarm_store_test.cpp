/*
 * Checks that the alarm table in memory and its registry copy agree after loads and saves. The
 * tests plant registry values or edit the table, run one store call and compare what comes out. A
 * load lays stored values over whatever the table already holds, so a value that is missing or
 * does not fit leaves the earlier one in place. The handle has a save and a reload of its own,
 * apart from the values the user edits.
 */
#include <string>

#include "core/core_fixture.h"

namespace corv::testing {
namespace {

const std::u16string kAlarms = u"Software\\Marlstone\\Corvane\\Alarms";

class AlarmStoreTest : public CoreTest {
 protected:
  // The table has to exist before ResetAlarms fills it with defaults. The assertion ends the
  // set-up when creation fails, and the base class's TearDown frees the table after each test.
  void SetUp() override {
    CoreTest::SetUp();
    ASSERT_TRUE(CreateAlarmTable());
    ResetAlarms();
  }
};

TEST_F(AlarmStoreTest, EmptyRegistryKeepsDefaultsAndCreatesTheKey) {
  LoadAlarms();
  EXPECT_TRUE(KeyExists(kAlarms));
  // A load creates the parent key alone; an alarm's numbered sub-key appears once something is
  // stored for that alarm.
  EXPECT_FALSE(KeyExists(kAlarms + u"\\0"));
  for (int index = 0; index < AlarmCount; ++index) {
    const Alarm& alarm = AlarmTable[index];
    EXPECT_EQ(alarm.AlarmHandle, 0u);
    EXPECT_FALSE(alarm.AlarmOn);
    EXPECT_EQ(alarm.AThour, 7u);
    EXPECT_EQ(alarm.ATmin, 0u);
    // 127 is 0x7F: bits 0 to 6 set, one for each weekday.
    EXPECT_EQ(alarm.Days, 127u);
    EXPECT_FALSE(alarm.UseSystemVol);
    EXPECT_EQ(alarm.Volume, 8);
    EXPECT_EQ(std::u16string(alarm.AlarmSound), u"buzz.wav");
    EXPECT_EQ(std::u16string(alarm.AlarmName), u"БезИмени");
  }
}

TEST_F(AlarmStoreTest, AppDataFolderComesFromTheShell) {
  EXPECT_EQ(std::u16string(AppDataDir), u"\\Application Data");
}

TEST_F(AlarmStoreTest, OnlyPresentValuesReplaceTheDefaults) {
  SetNumber(kAlarms + u"\\4", u"AThour", 6);
  SetText(kAlarms + u"\\4", u"AlarmName", u"Работа");
  LoadAlarms();
  EXPECT_EQ(AlarmTable[4].AThour, 6u);
  EXPECT_EQ(std::u16string(AlarmTable[4].AlarmName), u"Работа");
  EXPECT_EQ(AlarmTable[4].ATmin, 0u);
  EXPECT_EQ(AlarmTable[4].Volume, 8);
  EXPECT_EQ(std::u16string(AlarmTable[4].AlarmSound), u"buzz.wav");
  // Alarm 3 has nothing stored, so its default hour shows that the values under sub-key 4 reached
  // index 4 alone.
  EXPECT_EQ(AlarmTable[3].AThour, 7u);
}

// Stored values of odd types, sizes and contents: what each field reads as.
TEST_F(AlarmStoreTest, StoredValuesAreNormalisedOrIgnoredAsTheyFit) {
  const std::u16string key = kAlarms + u"\\2";
  SetNumber(key, u"AlarmOn", 5);                                      // any non-zero is on
  // The low byte of 0x100 is zero, so this would read as off if only one byte were looked at.
  SetNumber(key, u"UseSystemVol", 0x100);                             // on as well
  SetNumber(key, u"Days", 0);                                         // kept as stored
  SetNumber(key, u"Volume", 0xFFFFFFFFu);                             // taken as stored: -1
  SetText(key, u"AThour", u"12");                                     // a text in a number
  // These two bytes would make 30 as a little-endian number; the minute staying 0 shows that the
  // size is checked.
  SetBytes(key, u"ATmin", REG_BINARY, std::string("\x1e\x00", 2));    // too short a number
  SetBytes(key, u"AlarmHandle", REG_BINARY, std::string(8, '\x01'));  // too long a number
  SetText(key, u"AlarmSound", std::u16string(261, u'x'));             // one character too long
  // A name stored without a terminator and filling the whole field does not fit either.
  SetBytes(key, u"AlarmName", REG_BINARY, std::string(81 * 2, 'A'));
  // Values that differ from the defaults tell "left alone" from "reset": a rejected handle must
  // leave 77, not 0, and a rejected sound must leave old.mp3, not buzz.wav.
  AlarmTable[2].AlarmHandle = 77;
  lstrcpyW(AlarmTable[2].AlarmSound, u"\\My Documents\\old.mp3");

  LoadAlarms();
  const Alarm& alarm = AlarmTable[2];
  EXPECT_EQ(alarm.AlarmOn, 1);
  EXPECT_EQ(alarm.UseSystemVol, 1);
  EXPECT_EQ(alarm.Days, 0u);
  EXPECT_EQ(alarm.Volume, -1);
  EXPECT_EQ(alarm.AThour, 7u);
  EXPECT_EQ(alarm.ATmin, 0u);
  EXPECT_EQ(alarm.AlarmHandle, 77u);
  EXPECT_EQ(std::u16string(alarm.AlarmSound), u"\\My Documents\\old.mp3");
  EXPECT_EQ(std::u16string(alarm.AlarmName), u"БезИмени");
}

TEST_F(AlarmStoreTest, LongestTextsSurviveASaveAndALoad) {
  std::u16string name(79, u'Ж');
  name[0] = u'N';
  // The folder prefix is 14 characters long, so 246 more make exactly 260, the longest sound path
  // that fits; the test above stores 261 and sees it ignored.
  std::u16string sound = u"\\Storage Card\\" + std::u16string(260 - 14, u'м');
  ASSERT_EQ(sound.size(), 260u);
  lstrcpyW(AlarmTable[9].AlarmName, name.c_str());
  lstrcpyW(AlarmTable[9].AlarmSound, sound.c_str());
  SaveAlarms();
  // Wipes both texts from memory, so the comparison below can pass only if they came back from the
  // registry.
  ResetAlarms();
  LoadAlarms();
  EXPECT_EQ(std::u16string(AlarmTable[9].AlarmName), name);
  EXPECT_EQ(std::u16string(AlarmTable[9].AlarmSound), sound);
}

TEST_F(AlarmStoreTest, SaveAlarmCreatesTheSubKeyWithTheUsersValuesAndSaveAlarmHandleTheHandle) {
  Alarm& alarm = AlarmTable[6];
  alarm.AlarmOn = 3;  // written as 1
  alarm.AThour = 23;
  alarm.ATmin = 59;
  // 0x41 sets bits 0 and 6, Sunday and Saturday.
  alarm.Days = 0x41;
  alarm.Volume = 10;
  alarm.UseSystemVol = TRUE;
  // Set before the save, so that its absence from the registry further down proves SaveAlarm
  // leaves it out.
  alarm.AlarmHandle = 1234;
  lstrcpyW(alarm.AlarmName, u"Пробежка");
  SaveAlarm(6);

  const std::u16string key = kAlarms + u"\\6";
  struct Expected {
    const char16_t* name;
    DWORD value;
  };
  for (const Expected& expected :
       {Expected{u"AlarmOn", 1}, Expected{u"AThour", 23}, Expected{u"ATmin", 59},
        Expected{u"UseSystemVol", 1}, Expected{u"Volume", 10}, Expected{u"Days", 0x41}}) {
    DWORD stored = 0;
    EXPECT_TRUE(GetNumber(key, expected.name, &stored))
        << std::string(expected.name, expected.name + 1);
    EXPECT_EQ(stored, expected.value);
  }
  std::u16string text;
  DWORD type = 0, size = 0;
  ASSERT_TRUE(GetText(key, u"AlarmName", &text, &type, &size));
  EXPECT_EQ(text, u"Пробежка");
  EXPECT_EQ(type, REG_SZ);
  // The stored size is in bytes and counts the terminator: 8 letters and 1 zero, 2 bytes each,
  // make 18.
  EXPECT_EQ(size, (8u + 1u) * 2u);
  ASSERT_TRUE(GetText(key, u"AlarmSound", &text, &type, &size));
  EXPECT_EQ(text, u"buzz.wav");
  EXPECT_FALSE(KeyExists(kAlarms + u"\\5"));

  // The handle is another program's as much as this one's: only SaveAlarmHandle writes
  // it, and it writes nothing else.
  DWORD stored = 0;
  EXPECT_FALSE(GetNumber(key, u"AlarmHandle", &stored));
  // Changes only the copy in memory. The registry must still hold minute 59 and the old name after
  // the handle is saved.
  alarm.ATmin = 1;
  lstrcpyW(alarm.AlarmName, u"stale");
  SaveAlarmHandle(6);
  EXPECT_TRUE(GetNumber(key, u"AlarmHandle", &stored));
  EXPECT_EQ(stored, 1234u);
  EXPECT_TRUE(GetNumber(key, u"ATmin", &stored));
  EXPECT_EQ(stored, 59u);
  ASSERT_TRUE(GetText(key, u"AlarmName", &text));
  EXPECT_EQ(text, u"Пробежка");
}

TEST_F(AlarmStoreTest, ReloadAlarmHandleReadsOnlyTheHandle) {
  SetNumber(kAlarms + u"\\1", u"AlarmHandle", 42);
  // Stored beside the handle as a decoy: the hour in the table has to stay 7.
  SetNumber(kAlarms + u"\\1", u"AThour", 5);
  ReloadAlarmHandle(1, &AlarmTable[1]);
  EXPECT_EQ(AlarmTable[1].AlarmHandle, 42u);
  EXPECT_EQ(AlarmTable[1].AThour, 7u);
  // No sub-key: nothing changes and nothing is created.
  AlarmTable[8].AlarmHandle = 9;
  ReloadAlarmHandle(8, &AlarmTable[8]);
  EXPECT_EQ(AlarmTable[8].AlarmHandle, 9u);
  EXPECT_FALSE(KeyExists(kAlarms + u"\\8"));
}

}  // namespace
}  // namespace corv::testing
