// Scheduling with the device clock pinned: what is registered with the notification
// service for each alarm, snooze, countdown and chime.
#include "core/schedule.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/device_log.h"
#include "base/unicode.h"
#include "core/core_fixture.h"
#include "core/time_math.h"
#include "corv/notify.h"
#include "notify/notification_store.h"

namespace corv::testing {
namespace {

class ScheduleTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The calls store their notifications; no daemon is started to deliver them.
    device_.set_property("notification_service", "off");
    LoadSettings();
    ASSERT_TRUE(CreateAlarmTable());
    ResetAlarms();
  }

  void PinClock(const std::string& local_time) { device_.set_property("clock_frozen", local_time); }

  static std::vector<notify::PendingNotification> Pending() {
    notify::NotificationStore store;
    return store.pending();
  }

  // The start time of the pending notification with this handle, or "" when none.
  static std::string PendingStart(DWORD handle) {
    for (const auto& notification : Pending()) {
      if (notification.handle == handle) return notification.start_local;
    }
    return "";
  }

  static std::string LogText() {
    std::ifstream in(log_file_path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(ScheduleTest, ArmAlarmRegistersTheNextSelectedOccurrence) {
  struct Case {
    const char* now;
    DWORD hour, minute, days;
    const char* due;
  };
  // 2026-12-21 is a Monday, 2026-12-24 a Thursday.
  const Case cases[] = {
      {"2026-12-22T06:59:30.000", 7, 0, EveryDay, "2026-12-22T07:00:00.000"},
      {"2026-12-22T07:00:05.000", 7, 0, EveryDay, "2026-12-23T07:00:00.000"},
      {"2026-12-22T07:00:00.000", 7, 0, EveryDay, "2026-12-23T07:00:00.000"},  // this minute
      {"2026-12-21T08:00:00.000", 7, 0, 1u << 1, "2026-12-28T07:00:00.000"},   // Monday only
      {"2026-12-24T06:00:00.000", 7, 0, 1u << 6, "2026-12-26T07:00:00.000"},   // Saturday only
      {"2026-12-31T23:30:00.000", 7, 0, EveryDay, "2027-01-01T07:00:00.000"},
      {"2028-02-28T22:00:00.000", 6, 30, EveryDay, "2028-02-29T06:30:00.000"},  // leap day
      {"2026-12-22T23:59:59.999", 0, 0, 1u << 0, "2026-12-27T00:00:00.000"},    // Sunday only
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.now);
    PinClock(one.now);
    AlarmTable[3].AThour = one.hour;
    AlarmTable[3].ATmin = one.minute;
    AlarmTable[3].Days = one.days;
    ArmAlarm(3, nullptr);
    ASSERT_NE(AlarmTable[3].AlarmHandle, 0u);
    EXPECT_EQ(PendingStart(AlarmTable[3].AlarmHandle), one.due);
  }
  // Re-arming replaced the one notification each time.
  ASSERT_EQ(Pending().size(), 1u);
  const auto notification = Pending().front();
  EXPECT_EQ(to_utf8(notification.application), "\\Application Data\\Corvane\\Corvmgr.exe");
  EXPECT_EQ(to_utf8(notification.arguments), "/ID:3");
  EXPECT_EQ(notification.end_local, "2026-12-27T00:05:00.000");  // MaxTime 5 minutes later
  DWORD stored = 0;
  EXPECT_TRUE(GetNumber(u"Software\\Marlstone\\Corvane\\Alarms\\3", u"AlarmHandle", &stored));
  EXPECT_EQ(stored, AlarmTable[3].AlarmHandle);
}

TEST_F(ScheduleTest, AnAlarmWithoutWeekdaysIsNeverRegistered) {
  PinClock("2026-12-22T05:00:00.000");
  AlarmTable[0].AlarmOn = TRUE;
  AlarmTable[0].Days = 0;
  SYSTEMTIME due{2026, 12, 0, 22, 7, 0, 0, 0};
  EXPECT_FALSE(ScheduleAlarm(0, &due, false));
  ArmAlarm(0, nullptr);
  EXPECT_TRUE(Pending().empty());
  EXPECT_NE(
      LogText().find("\"ev\":\"msgbox\",\"text\":\"Сигнал не установлен\",\"caption\":\"Corvane\""),
      std::string::npos);

  // The next-alarm line still shows it at its next hour and minute.
  SYSTEMTIME next{};
  EXPECT_EQ(FindNextAlarm(&next), 0);
  EXPECT_EQ(next.wDay, 22);
  EXPECT_EQ(next.wHour, 7);
}

TEST_F(ScheduleTest, SnoozeKeepsSecondsAndIgnoresTheWeekdays) {
  PinClock("2026-12-22T07:00:42.000");  // a Tuesday
  Settings.SnoozeTime = 15;
  AlarmTable[5].Days = 1u << 1;  // Monday only
  EXPECT_TRUE(SnoozeAlarm(5));
  EXPECT_EQ(PendingStart(AlarmTable[5].AlarmHandle), "2026-12-22T07:15:42.000");
}

// A snooze survives the re-arms that follow a clock or zone change, a program's start or
// its end: it stays at the moment it was due, and one the clock has passed is due at once.
TEST_F(ScheduleTest, ReArmingKeepsAPendingSnoozeAtItsMoment) {
  struct Case {
    const char* what;
    const char* zone;  // the device's zone and clock when the re-arm runs
    const char* now;
    bool alarm_on;
    const char* pending;  // the alarm's notification afterwards, "" for none
  };
  const Case cases[] = {
      {"nothing changed", "Europe/Moscow", "2026-12-22T07:00:50.000", true,
       "2026-12-22T07:15:42.000"},
      {"the zone moved six hours east", "Asia/Tokyo", "2026-12-22T13:00:50.000", true,
       "2026-12-22T13:15:42.000"},
      {"the clock set forward, not past it", "Europe/Moscow", "2026-12-22T07:10:00.000", true,
       "2026-12-22T07:15:42.000"},
      {"the clock set past it", "Europe/Moscow", "2026-12-22T07:20:00.000", true,
       "2026-12-22T07:20:00.000"},
      {"the alarm switched off", "Europe/Moscow", "2026-12-22T07:01:00.000", false, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    device_.set_property("time_zone", "Europe/Moscow");
    PinClock("2026-12-22T07:00:42.000");
    Settings.SnoozeTime = 15;
    AlarmTable[5].AlarmOn = TRUE;
    AlarmTable[5].AThour = 7;
    AlarmTable[5].ATmin = 0;
    ASSERT_TRUE(SnoozeAlarm(5));
    EXPECT_TRUE(HasPendingSnooze());

    device_.set_property("time_zone", row.zone);
    PinClock(row.now);
    AlarmTable[5].AlarmOn = row.alarm_on ? TRUE : FALSE;
    ArmAllAlarms(nullptr);
    EXPECT_EQ(PendingStart(AlarmTable[5].AlarmHandle), row.pending);
    EXPECT_EQ(HasPendingSnooze(), row.alarm_on);
    DropAllSnoozes();
    ClearAlarm(5);
  }
}

// Once the snooze has come (or was cancelled) the alarm goes back to its regular days.
TEST_F(ScheduleTest, ADroppedSnoozeLeavesTheRegularOccurrence) {
  PinClock("2026-12-22T07:00:42.000");
  Settings.SnoozeTime = 15;
  AlarmTable[2].AlarmOn = TRUE;
  AlarmTable[2].AThour = 7;
  AlarmTable[3].AlarmOn = TRUE;
  AlarmTable[3].AThour = 7;
  ASSERT_TRUE(SnoozeAlarm(2));
  ASSERT_TRUE(SnoozeAlarm(3));
  DropSnooze(2);
  ArmAllAlarms(nullptr);
  EXPECT_EQ(PendingStart(AlarmTable[2].AlarmHandle), "2026-12-23T07:00:00.000");
  EXPECT_EQ(PendingStart(AlarmTable[3].AlarmHandle), "2026-12-22T07:15:42.000");
  DropAllSnoozes();
  EXPECT_FALSE(HasPendingSnooze());
  ArmAllAlarms(nullptr);
  EXPECT_EQ(PendingStart(AlarmTable[3].AlarmHandle), "2026-12-23T07:00:00.000");
}

TEST_F(ScheduleTest, AStaleHandleMakesANewNotification) {
  PinClock("2026-12-22T06:00:00.000");
  ArmAlarm(1, nullptr);
  DWORD first = AlarmTable[1].AlarmHandle;
  ASSERT_NE(first, 0u);
  // The notification fires (the service removes it); its handle stays in the registry.
  ASSERT_TRUE(CeClearUserNotification(reinterpret_cast<HNOTIFICATION>(uintptr_t{first})));
  CE_NOTIFICATION_TRIGGER trigger{};
  EXPECT_EQ(
      CeSetUserNotificationEx(reinterpret_cast<HNOTIFICATION>(uintptr_t{first}), &trigger, nullptr),
      nullptr);

  SnoozeAlarm(1);
  DWORD second = AlarmTable[1].AlarmHandle;
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
  ASSERT_EQ(Pending().size(), 1u);
  EXPECT_EQ(Pending().front().handle, second);
}

TEST_F(ScheduleTest, ScheduleAlarmReplacesTheHandleAnotherProgramStored) {
  PinClock("2026-12-22T06:00:00.000");
  ArmAlarm(2, nullptr);
  // Another program replaced the notification and stored its handle; this copy is stale.
  SYSTEMTIME elsewhere{2026, 12, 0, 23, 7, 0, 0, 0};
  DWORD theirs = SetEventNotification(2, &elsewhere);
  CeClearUserNotification(reinterpret_cast<HNOTIFICATION>(uintptr_t{AlarmTable[2].AlarmHandle}));
  SetNumber(u"Software\\Marlstone\\Corvane\\Alarms\\2", u"AlarmHandle", theirs);
  AlarmTable[2].AlarmHandle = 12345;

  ArmAlarm(2, nullptr);
  EXPECT_EQ(AlarmTable[2].AlarmHandle, theirs);
  ASSERT_EQ(Pending().size(), 1u);
  EXPECT_EQ(PendingStart(theirs), "2026-12-22T07:00:00.000");
}

TEST_F(ScheduleTest, ArmAllAlarmsArmsTheEnabledAndClearsTheOthers) {
  PinClock("2026-12-22T06:00:00.000");
  AlarmTable[0].AlarmOn = TRUE;
  AlarmTable[7].AlarmOn = TRUE;
  AlarmTable[7].AThour = 21;
  ArmAllAlarms(nullptr);
  ASSERT_EQ(Pending().size(), 2u);

  AlarmTable[7].AlarmOn = FALSE;
  ArmAllAlarms(nullptr);
  EXPECT_EQ(AlarmTable[7].AlarmHandle, 0u);
  ASSERT_EQ(Pending().size(), 1u);
  EXPECT_EQ(to_utf8(Pending().front().arguments), "/ID:0");
  DWORD stored = 99;
  EXPECT_TRUE(GetNumber(u"Software\\Marlstone\\Corvane\\Alarms\\7", u"AlarmHandle", &stored));
  EXPECT_EQ(stored, 0u);
}

// The alarm's other values are the user's: a re-arm in another program, with its own
// older copy of them, writes back the handle alone.
TEST_F(ScheduleTest, ArmingAndClearingStoreTheHandleAlone) {
  PinClock("2026-12-22T06:00:00.000");
  const std::u16string key = u"Software\\Marlstone\\Corvane\\Alarms\\4";
  SetText(key, u"AlarmName", u"Пробежка");
  SetNumber(key, u"ATmin", 45);
  AlarmTable[4].AlarmOn = TRUE;
  lstrcpyW(AlarmTable[4].AlarmName, u"Untitled");
  ArmAlarm(4, nullptr);
  ASSERT_NE(AlarmTable[4].AlarmHandle, 0u);
  DWORD stored = 0;
  ASSERT_TRUE(GetNumber(key, u"AlarmHandle", &stored));
  EXPECT_EQ(stored, AlarmTable[4].AlarmHandle);
  ClearAlarm(4);
  ASSERT_TRUE(GetNumber(key, u"AlarmHandle", &stored));
  EXPECT_EQ(stored, 0u);
  std::u16string name;
  ASSERT_TRUE(GetText(key, u"AlarmName", &name));
  EXPECT_EQ(name, u"Пробежка");
  ASSERT_TRUE(GetNumber(key, u"ATmin", &stored));
  EXPECT_EQ(stored, 45u);
  EXPECT_FALSE(GetNumber(key, u"AlarmOn", &stored)) << "written only by the user's save";
}

// Another program re-armed the alarm after this one last looked; switching it off here
// must remove that newer notification, not only the one this program remembers.
TEST_F(ScheduleTest, ClearAlarmRemovesTheNotificationTheRegistryNames) {
  PinClock("2026-12-22T06:00:00.000");
  AlarmTable[1].AlarmOn = TRUE;
  ArmAlarm(1, nullptr);
  DWORD mine = AlarmTable[1].AlarmHandle;
  ASSERT_NE(mine, 0u);
  CeClearUserNotification(reinterpret_cast<HNOTIFICATION>(static_cast<uintptr_t>(mine)));
  SYSTEMTIME later{2026, 12, 2, 22, 7, 0, 0, 0};
  DWORD theirs = SetEventNotification(1, &later);
  ASSERT_NE(theirs, 0u);
  SetNumber(u"Software\\Marlstone\\Corvane\\Alarms\\1", u"AlarmHandle", theirs);

  ClearAlarm(1);
  EXPECT_EQ(PendingStart(theirs), "");
  EXPECT_EQ(AlarmTable[1].AlarmHandle, 0u);
}

// The manager re-arms from the copy it loaded at its start; the user's program stores a
// change before arming it. A change stored meanwhile wins over the older copy.
TEST_F(ScheduleTest, ArmAllAlarmsArmsAChangeAnotherProgramStoredMeanwhile) {
  PinClock("2026-12-22T06:00:00.000");
  for (int index : {4, 5}) {
    AlarmTable[index].AlarmOn = TRUE;
    SaveAlarm(index);
  }
  SetNumber(u"Software\\Marlstone\\Corvane\\Alarms\\4", u"AThour", 8);
  SetNumber(u"Software\\Marlstone\\Corvane\\Alarms\\4", u"ATmin", 30);
  SetNumber(u"Software\\Marlstone\\Corvane\\Alarms\\5", u"AlarmOn", 0);

  ArmAllAlarms(nullptr);
  ASSERT_EQ(Pending().size(), 1u);
  EXPECT_EQ(to_utf8(Pending().front().arguments), "/ID:4");
  EXPECT_EQ(PendingStart(AlarmTable[4].AlarmHandle), "2026-12-22T08:30:00.000");
  EXPECT_EQ(AlarmTable[4].AThour, 8u);
  EXPECT_FALSE(AlarmTable[5].AlarmOn);
}

TEST_F(ScheduleTest, ChimeIsDueOneSecondPastTheNextFullHour) {
  for (const char* now : {"2026-12-22T13:00:00.000", "2026-12-22T13:59:59.999"}) {
    SCOPED_TRACE(now);
    PinClock(now);
    ASSERT_TRUE(ScheduleChime(nullptr));
    EXPECT_EQ(PendingStart(Settings.ChimeHandle), "2026-12-22T14:00:01.000");
  }
  EXPECT_EQ(Pending().size(), 1u);  // the earlier chime was removed
  EXPECT_EQ(to_utf8(Pending().front().arguments), "/ID:255");
  ClearChime();
  EXPECT_EQ(Settings.ChimeHandle, 0u);
  EXPECT_TRUE(Pending().empty());
}

TEST_F(ScheduleTest, CountdownIsDueAfterItsMinutesAndShowsFiftyNineSecondsMore) {
  PinClock("2026-12-22T10:00:20.000");
  Settings.CountdownTime = 30;
  ASSERT_TRUE(ScheduleCountdown(nullptr));
  EXPECT_EQ(PendingStart(Settings.CountdownHandle), "2026-12-22T10:30:20.000");
  SYSTEMTIME finish{};
  ASSERT_TRUE(FileTimeToSystemTime(&Settings.CountdownFinish, &finish));
  EXPECT_EQ(finish.wHour, 10);
  EXPECT_EQ(finish.wMinute, 31);
  EXPECT_EQ(finish.wSecond, 19);
  ClearCountdown();
  EXPECT_TRUE(Pending().empty());
}

// After a change of the zone or the clock the running countdown still ends at its moment,
// under the handle the programs hold; one that is not running is left alone.
TEST_F(ScheduleTest, RearmingTheCountdownKeepsItsMomentAndHandle) {
  struct Case {
    const char* what;
    bool running;
    const char* zone;  // the device's zone and clock when the re-arm runs
    const char* now;
    const char* pending;
  };
  const Case cases[] = {
      {"the zone moved six hours east", true, "Asia/Tokyo", "2026-12-22T13:00:20.000",
       "2026-12-22T13:30:20.000"},
      {"the clock set forward, not past it", true, "Europe/Moscow", "2026-12-22T07:20:00.000",
       "2026-12-22T07:30:20.000"},
      {"the clock set past it", true, "Europe/Moscow", "2026-12-22T07:40:00.000",
       "2026-12-22T07:40:00.000"},
      {"no countdown running", false, "Asia/Tokyo", "2026-12-22T13:00:20.000",
       "2026-12-22T07:30:20.000"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    device_.set_property("time_zone", "Europe/Moscow");
    PinClock("2026-12-22T07:00:20.000");
    Settings.CountdownTime = 30;
    ASSERT_TRUE(ScheduleCountdown(nullptr));
    Settings.Countdown = row.running ? TRUE : FALSE;
    const DWORD handle = Settings.CountdownHandle;

    device_.set_property("time_zone", row.zone);
    PinClock(row.now);
    RearmCountdown();
    EXPECT_EQ(Settings.CountdownHandle, handle);
    EXPECT_EQ(PendingStart(handle), row.pending);
    ClearCountdown();
  }
}

TEST_F(ScheduleTest, FindNextAlarmPrefersTheEarliestThenTheLowerIndex) {
  PinClock("2026-12-22T06:00:00.000");
  SYSTEMTIME untouched{1999, 1, 0, 1, 0, 0, 0, 0};
  SYSTEMTIME next = untouched;
  EXPECT_EQ(FindNextAlarm(&next), -1);
  EXPECT_EQ(next.wYear, 1999);

  AlarmTable[6].AlarmOn = TRUE;
  AlarmTable[6].AThour = 6;
  AlarmTable[6].ATmin = 30;
  AlarmTable[8].AlarmOn = TRUE;
  AlarmTable[8].AThour = 6;
  AlarmTable[8].ATmin = 30;
  AlarmTable[4].AlarmOn = TRUE;
  AlarmTable[4].AThour = 5;  // tomorrow
  EXPECT_EQ(FindNextAlarm(&next), 6);
  EXPECT_EQ(next.wHour, 6);
  EXPECT_EQ(next.wMinute, 30);
}

TEST(ParseAlarmEventArg, ReadsTheNumberAfterTheExactPrefix) {
  struct Case {
    const char16_t* command_line;
    int expected;
  };
  const Case cases[] = {
      {nullptr, -1},
      {u"", -1},
      {u"/id:3", -1},
      {u"/ID:3", 3},
      {u"/ID:", 0},
      {u"/ID:255", 255},
      {u"/ID: 7", 7},
      {u"/ID:-2", -2},
      {u"/ID:12abc", 12},
      {u" /ID:3", -1},
      {u"AppRunAfterTimeChange", -1},
  };
  for (const Case& one : cases) {
    EXPECT_EQ(ParseAlarmEventArg(one.command_line), one.expected)
        << (one.command_line ? to_utf8(one.command_line) : "(null)");
  }
}

}  // namespace
}  // namespace corv::testing
