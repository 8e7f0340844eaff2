// Tidying the manager's notifications: which pending notifications a re-arm removes as
// orphans and which it must leave, since another program may be about to store them.
#include "core/orphan_notifications.h"

#include <set>
#include <string>
#include <vector>

#include "core/core_fixture.h"
#include "core/schedule.h"
#include "corv/notify.h"
#include "notify/notification_store.h"

namespace corv::testing {
namespace {

const std::u16string kAlarmTwo = u"Software\\Marlstone\\Corvane\\Alarms\\2";
const std::u16string kSettings = u"Software\\Marlstone\\Corvane";

class OrphanNotificationsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The calls store their notifications; no daemon is started to deliver them.
    device_.set_property("notification_service", "off");
    device_.set_property("clock_frozen", "2026-12-22T06:00:00.000");
    LoadSettings();
    ASSERT_TRUE(CreateAlarmTable());
    ResetAlarms();
    ASSERT_TRUE(BuildManagerPath());
  }
  // Registers a notification as a program would; its handle.
  static DWORD Register(const std::u16string& application, const std::u16string& arguments) {
    SYSTEMTIME due{2026, 12, 2, 23, 7, 0, 0, 0};
    std::u16string app = application;
    std::u16string args = arguments;
    CE_NOTIFICATION_TRIGGER trigger{
        CE_NOTIFICATION_TRIGGER_SIZE, CNT_TIME, 0, app.data(), args.data(), due, due};
    CE_USER_NOTIFICATION user{};
    HNOTIFICATION handle = CeSetUserNotificationEx(nullptr, &trigger, &user);
    EXPECT_NE(handle, nullptr);
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(handle));
  }

  static std::set<DWORD> PendingHandles() {
    std::set<DWORD> handles;
    for (const auto& row : notify::NotificationStore().pending()) {
      handles.insert(static_cast<DWORD>(row.handle));
    }
    return handles;
  }
};

// What the registry and this process hold for alarm 2, which notifications are pending,
// and which of them a tidy leaves.
struct TidyCase {
  const char* name;
  int stored_on;  // -1: no AlarmOn stored
  bool own_on;
  // The stored handle names: 'n' the first notification, 'g' one that has gone, '0' none,
  // 'o' another alarm's.
  char stored_handle;
  std::vector<const char16_t*> arguments;  // of the manager's notifications; the first is 'n'
  std::vector<bool> kept;
};

TEST_F(OrphanNotificationsTest, RemovesOnlyWhatNoStoredHandleCanStillClaim) {
  const TidyCase cases[] = {
      {"a duplicate beside the named one", 1, true, 'n', {u"/ID:2", u"/ID:2"}, {true, false}},
      {"the named one has gone: the other may be about to be stored",
       1,
       true,
       'g',
       {u"/ID:2", u"/ID:2"},
       {true, true}},
      {"nothing named yet", 1, true, '0', {u"/ID:2"}, {true}},
      {"the stored handle is another alarm's", 1, true, 'o', {u"/ID:2", u"/ID:2"}, {true, true}},
      {"off everywhere: all of them", 0, false, 'n', {u"/ID:2", u"/ID:2"}, {false, false}},
      {"off and never stored: all of them", -1, false, '0', {u"/ID:2"}, {false}},
      {"off in the registry, on here: duplicates only",
       0,
       true,
       'n',
       {u"/ID:2", u"/ID:2"},
       {true, false}},
      {"on in the registry, off here: another program has just armed it",
       1,
       false,
       'g',
       {u"/ID:2"},
       {true}},
      {"a text the programs never register", 0, false, '0', {u"/ID:02", u"/ID:2x"}, {true, true}},
  };
  for (const TidyCase& row : cases) {
    SCOPED_TRACE(row.name);
    for (DWORD handle : PendingHandles()) {
      CeClearUserNotification(reinterpret_cast<HNOTIFICATION>(static_cast<uintptr_t>(handle)));
    }
    std::vector<DWORD> handles;
    for (const char16_t* arguments : row.arguments)
      handles.push_back(Register(ManagerPath, arguments));
    DWORD other = Register(ManagerPath, u"/ID:3");
    DWORD gone = Register(ManagerPath, u"/ID:2");
    CeClearUserNotification(reinterpret_cast<HNOTIFICATION>(static_cast<uintptr_t>(gone)));
    DWORD stored = row.stored_handle == 'n'   ? handles[0]
                   : row.stored_handle == 'g' ? gone
                   : row.stored_handle == 'o' ? other
                                              : 0;
    HKEY key = Key(kAlarmTwo);
    RegDeleteValueW(key, u"AlarmOn");
    RegCloseKey(key);
    if (row.stored_on >= 0) SetNumber(kAlarmTwo, u"AlarmOn", static_cast<DWORD>(row.stored_on));
    SetNumber(kAlarmTwo, u"AlarmHandle", stored);
    AlarmTable[2].AlarmOn = row.own_on ? TRUE : FALSE;

    RemoveOrphanedNotifications();

    std::set<DWORD> pending = PendingHandles();
    for (size_t index = 0; index < handles.size(); ++index) {
      EXPECT_EQ(pending.count(handles[index]) == 1, row.kept[index]) << "notification " << index;
    }
    // Alarm 3 is off and names nothing: its notification is an orphan of its own.
    EXPECT_EQ(pending.count(other), 0u);
  }
}

TEST_F(OrphanNotificationsTest, LeavesOtherProgramsNotificationsAlone) {
  DWORD foreign = Register(u"\\Windows\\recorder.exe", u"/ID:2");
  DWORD cased = Register(u"\\APPLICATION DATA\\corvane\\CORVMGR.EXE", u"/ID:2");
  RemoveOrphanedNotifications();
  EXPECT_EQ(PendingHandles().count(foreign), 1u);
  EXPECT_EQ(PendingHandles().count(cased), 0u)
      << "device paths ignore case: the manager's own path in capitals is still the manager's";
}

TEST_F(OrphanNotificationsTest, TheChimeAndTheCountdownLoseOnlyTrueDuplicates) {
  struct EventCase {
    const char16_t* arguments;
    const char16_t* handle_value;
  };
  for (const EventCase& row :
       {EventCase{u"/ID:255", u"ChimeHandle"}, EventCase{u"/ID:254", u"CountdownHandle"}}) {
    SCOPED_TRACE(std::string(row.handle_value, row.handle_value + 5));
    // Switched off in the registry and named nowhere: the main program may be about to
    // store it, so it stays.
    DWORD first = Register(ManagerPath, row.arguments);
    SetNumber(kSettings, row.handle_value, 0);
    RemoveOrphanedNotifications();
    EXPECT_EQ(PendingHandles().count(first), 1u);
    // Named, with a duplicate beside it: the duplicate goes.
    DWORD duplicate = Register(ManagerPath, row.arguments);
    SetNumber(kSettings, row.handle_value, first);
    RemoveOrphanedNotifications();
    EXPECT_EQ(PendingHandles().count(first), 1u);
    EXPECT_EQ(PendingHandles().count(duplicate), 0u);
    CeClearUserNotification(reinterpret_cast<HNOTIFICATION>(static_cast<uintptr_t>(first)));
  }
}

}  // namespace
}  // namespace corv::testing
