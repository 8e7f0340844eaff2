/*
 * Checks how the global Settings record travels to and from its registry key. Tests seed values
 * with SetNumber or SetText, or assign fields directly, run a load or save, then compare both the
 * record and the stored values. Settings outlives a single load, so a test that must prove a value
 * came from the registry clears or changes the record first. Loading creates the key, while the
 * chime and countdown saves work only on a key that is already there.
 */
#include <string>

#include "core/core_fixture.h"

namespace corv::testing {
namespace {

const std::u16string kSettings = u"Software\\Marlstone\\Corvane";
const std::u16string kInstallRecord = u"\\Security\\AppInstall\\Marlstone Corvane";

using SettingsStoreTest = CoreTest;

TEST_F(SettingsStoreTest, LoadThenSaveOnAnEmptyRegistryStoresTheDefaults) {
  LoadSettings();
  EXPECT_TRUE(KeyExists(kSettings));
  SaveSettings();

  struct Expected {
    const char16_t* name;
    DWORD value;
  };
  // ru-RU, the device's default locale, writes the time in 24-hour form.
  for (const Expected& expected :
       {Expected{u"24HourTime", 1}, Expected{u"SnoozeTime", 15}, Expected{u"SleepTime", 60},
        Expected{u"SleepPathType", 0}, Expected{u"TimedSleep", 1}, Expected{u"MaxTime", 5},
        Expected{u"ShowIcon", 0}, Expected{u"Silenced", 0}, Expected{u"Chime", 0},
        Expected{u"ChimeHandle", 0}, Expected{u"Countdown", 0}, Expected{u"CountdownTime", 0},
        Expected{u"CDFTLow", 0}, Expected{u"CDFTHigh", 0}, Expected{u"CountdownHandle", 0},
        Expected{u"CountdownKeepAwake", 0}, Expected{u"ShowITime", 1},
        Expected{u"Color", 0xFFFF}}) {
    // A marker unlike any expected value, so a read that leaves it untouched cannot pass as a
    // match.
    DWORD stored = 0xDEAD;
    EXPECT_TRUE(GetNumber(kSettings, expected.name, &stored));
    // The message shows just the first four characters, such as "Snoo" for SnoozeTime, so a name
    // added here needs at least that many.
    EXPECT_EQ(stored, expected.value) << std::string(expected.name, expected.name + 4);
  }
  for (const char16_t* name : {u"SleepPath", u"ChimeSound", u"CountdownSound"}) {
    std::u16string text = u"not read";
    DWORD type = 0, size = 0;
    EXPECT_TRUE(GetText(kSettings, name, &text, &type, &size));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(type, REG_SZ);
    // Sizes count bytes: an empty text is still stored with its terminator, one two-byte unit.
    EXPECT_EQ(size, 2u);
  }
}

TEST_F(SettingsStoreTest, TwentyFourHourFormFollowsTheDeviceLocale) {
  struct Case {
    const char* locale;
    BOOL expected;
  };
  for (const Case& one : {Case{"ru-RU", TRUE}, Case{"en-US", FALSE}}) {
    device_.set_property("locale", one.locale);
    LoadSettingDefaults();
    EXPECT_EQ(Settings._24HourTime, one.expected) << one.locale;
  }
}

TEST_F(SettingsStoreTest, StoredValuesAreReadAsStoredOrNormalised) {
  // Any nonzero flag loads as TRUE, so 2 becomes 1, whereas SleepPathType keeps its 7.
  SetNumber(kSettings, u"Silenced", 2);
  SetNumber(kSettings, u"SleepPathType", 7);
  SetNumber(kSettings, u"24HourTime", 0);
  SetNumber(kSettings, u"SnoozeTime", 9);
  SetText(kSettings, u"MaxTime", u"10");  // a text where a number belongs: default kept
  SetText(kSettings, u"ChimeSound", std::u16string(260, u'c'));  // too long: default kept
  // The two halves form one 64-bit FILETIME, here 0x01D0000089ABCDEF; the low half has its top bit
  // set, so it must stay unsigned.
  SetNumber(kSettings, u"CDFTLow", 0x89ABCDEF);
  SetNumber(kSettings, u"CDFTHigh", 0x01D00000);
  LoadSettings();
  EXPECT_EQ(Settings.Silenced, TRUE);
  EXPECT_EQ(Settings.SleepPathType, 7);
  EXPECT_EQ(Settings._24HourTime, FALSE);
  EXPECT_EQ(Settings.SnoozeTime, 9u);
  EXPECT_EQ(Settings.MaxTime, 5u);
  EXPECT_EQ(std::u16string(Settings.ChimeSound), u"");
  EXPECT_EQ(Settings.CountdownFinish.dwLowDateTime, 0x89ABCDEFu);
  EXPECT_EQ(Settings.CountdownFinish.dwHighDateTime, 0x01D00000u);
}

TEST_F(SettingsStoreTest, InstallFolderComesFromTheInstallRecordOrTheFallback) {
  LoadSettingDefaults();
  EXPECT_EQ(std::u16string(Settings.InstallDir), u"\\IPSM\\Program Files\\Corvane");
  EXPECT_FALSE(InstallDirFound);

  SetText(kInstallRecord, u"InstallDir", u"\\Storage Card\\Corvane");
  LoadSettingDefaults();
  EXPECT_EQ(std::u16string(Settings.InstallDir), u"\\Storage Card\\Corvane");
  EXPECT_TRUE(InstallDirFound);
}

TEST_F(SettingsStoreTest, SaveSettingsWritesShowIconAsZeroAndKeepsALongSleepPath) {
  SetNumber(kSettings, u"ShowIcon", 1);
  LoadSettings();
  // The folder prefix is 14 characters, leaving 245 letters; 259 plus the terminator exactly fills
  // MAX_PATH. lstrcpyW checks no bounds, so a longer path must not be used.
  std::u16string path = u"\\My Documents\\" + std::u16string(259 - 14, u'п');
  ASSERT_EQ(path.size(), 259u);
  lstrcpyW(Settings.SleepPath, path.c_str());
  SaveSettings();
  DWORD show_icon = 1;
  EXPECT_TRUE(GetNumber(kSettings, u"ShowIcon", &show_icon));
  EXPECT_EQ(show_icon, 0u);

  // Clears the record so the path can only come back from the registry.
  Settings = SettingsRecord{};
  LoadSettings();
  EXPECT_EQ(std::u16string(Settings.SleepPath), path);
  EXPECT_FALSE(Settings.ShowIconFlag);
}

TEST_F(SettingsStoreTest, GroupSavesWriteOnlyTheirValuesAndNeverCreateTheKey) {
  Settings.Chime = TRUE;
  Settings.ChimeHandle = 5;
  SaveChimeSettings();
  SaveCountdownSettings();
  EXPECT_FALSE(KeyExists(kSettings));

  // Creates the key the group saves need; the fields are assigned afterwards because loading
  // overwrites them.
  LoadSettings();
  Settings.Chime = TRUE;
  Settings.ChimeHandle = 5;
  Settings.SnoozeTime = 30;
  Settings.CountdownTime = 12;
  SaveChimeSettings();
  SaveCountdownSettings();
  DWORD value = 0;
  EXPECT_TRUE(GetNumber(kSettings, u"ChimeHandle", &value));
  EXPECT_EQ(value, 5u);
  EXPECT_TRUE(GetNumber(kSettings, u"CountdownTime", &value));
  EXPECT_EQ(value, 12u);
  EXPECT_FALSE(GetNumber(kSettings, u"SnoozeTime", &value));

  // The stored handle now differs from the 5 in memory, and SnoozeTime 30 was never stored. A full
  // load would bring back 15, so 30 surviving shows that only the handle is reread.
  SetNumber(kSettings, u"ChimeHandle", 99);
  ReloadChimeHandle();
  EXPECT_EQ(Settings.ChimeHandle, 99u);
  EXPECT_EQ(Settings.SnoozeTime, 30u);
}

}  // namespace
}  // namespace corv::testing
