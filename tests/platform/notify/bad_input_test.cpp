// What the service refuses, and what it survives: bad triggers and handles fail with a
// clear error and store nothing; a corrupt row in the table is dropped with a log line
// while everything else is still delivered.
#include <signal.h>
#include <sqlite3.h>

#include "base/device.h"
#include "notify/notification_store.h"
#include "platform/notify/notify_fixture.h"

namespace corv::testing {
namespace {

using BadInputTest = NotifyTest;

TEST_F(BadInputTest, BadTriggersFailWithAClearErrorAndStoreNothing) {
  // The prefix adds nine characters to the MAX_PATH letters, so the path itself is past the limit,
  // not just its terminator.
  const std::u16string too_long_application = u"\\Windows\\" + std::u16string(MAX_PATH, u'a');
  // Exactly NOTIFICATION_MAX_ARGUMENTS characters before the terminator are already refused, so
  // the longest accepted text is shorter than the constant.
  const std::u16string too_long_arguments(NOTIFICATION_MAX_ARGUMENTS, u'x');
  SYSTEMTIME soon = local_in(60 * 1000);
  SYSTEMTIME bad_month = soon;
  bad_month.wMonth = 13;
  SYSTEMTIME thirty_february = soon;
  thirty_february.wMonth = 2;
  thirty_february.wDay = 30;

  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so the row is handed back in
    // and the lambda reads its text from there. The texts are borrowed pointers: the two long
    // strings above must outlive the table.
    void (*spoil)(CE_NOTIFICATION_TRIGGER&, const Case&);
    const char16_t* text;  // an application or arguments text for spoil
    SYSTEMTIME start;
    DWORD error;
  };
  const Case cases[] = {
      {"wrong size", [](CE_NOTIFICATION_TRIGGER& t, const Case&) { t.dwSize = 48; }, nullptr,
       soon, ERROR_INVALID_PARAMETER},
      {"period type", [](CE_NOTIFICATION_TRIGGER& t, const Case&) { t.dwType = CNT_PERIOD; },
       nullptr, soon, ERROR_INVALID_PARAMETER},
      {"no application",
       [](CE_NOTIFICATION_TRIGGER& t, const Case&) { t.lpszApplication = nullptr; }, nullptr,
       soon, ERROR_INVALID_PARAMETER},
      {"empty application",
       [](CE_NOTIFICATION_TRIGGER& t, const Case& c) {
         t.lpszApplication = const_cast<LPWSTR>(c.text);
       },
       u"", soon, ERROR_INVALID_PARAMETER},
      {"application of MAX_PATH characters",
       [](CE_NOTIFICATION_TRIGGER& t, const Case& c) {
         t.lpszApplication = const_cast<LPWSTR>(c.text);
       },
       too_long_application.c_str(), soon, ERROR_FILENAME_EXCED_RANGE},
      {"application outside the device",
       [](CE_NOTIFICATION_TRIGGER& t, const Case& c) {
         // The first ".." goes from \Windows back to the root and the second climbs above it,
         // which is what makes this path leave the device.
         t.lpszApplication = const_cast<LPWSTR>(c.text);
       },
       u"\\Windows\\..\\..\\bin\\sh", soon, ERROR_BAD_PATHNAME},
      {"arguments too long",
       [](CE_NOTIFICATION_TRIGGER& t, const Case& c) {
         t.lpszArguments = const_cast<LPWSTR>(c.text);
       },
       too_long_arguments.c_str(), soon, ERROR_INVALID_PARAMETER},
      {"month 13", [](CE_NOTIFICATION_TRIGGER&, const Case&) {}, nullptr, bad_month,
       ERROR_INVALID_PARAMETER},
      {"30 February", [](CE_NOTIFICATION_TRIGGER&, const Case&) {}, nullptr, thirty_february,
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Made anew for each row, so one row's damage does not carry into the next. The two date rows
    // have an empty spoil and bring their bad date in through start.
    CE_NOTIFICATION_TRIGGER record = trigger(kRecorder, u"/ID:1", row.start);
    row.spoil(record, row);
    CE_USER_NOTIFICATION user{};
    // Neighbouring rows expect the same code, so an error left over from the row before could pass
    // for this one's.
    SetLastError(0);
    EXPECT_EQ(CeSetUserNotificationEx(nullptr, &record, &user), nullptr);
    EXPECT_EQ(GetLastError(), row.error);
  }
  SetLastError(0);
  EXPECT_EQ(CeSetUserNotificationEx(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Checked once after the loop: a refused call that had stored its row before failing would show
  // up here.
  EXPECT_EQ(pending_count(), 0u);
  EXPECT_TRUE(log_lines("notify.set").empty());
}

TEST_F(BadInputTest, HandlesAreNonZeroNeverReusedAndAGoneHandleChangesNothing) {
  SYSTEMTIME later = local_in(3600 * 1000);
  HNOTIFICATION first = set_at(u"/ID:1", later);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(CeClearUserNotification(first), FALSE);

  // Clearing or replacing a handle that is gone fails and leaves the table alone.
  HNOTIFICATION second = set_at(u"/ID:2", later);
  ASSERT_NE(second, nullptr);
  // The table was empty when second was made, so a number derived from the remaining rows could
  // have started over at first's. Greater, not merely different, pins that the numbers grow.
  EXPECT_GT(reinterpret_cast<uintptr_t>(second), reinterpret_cast<uintptr_t>(first));
  SetLastError(0);
  EXPECT_EQ(CeClearUserNotification(first), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  // The last argument asks for a replacement; falling back to a fresh notification would leave a
  // second row for the count below to catch.
  EXPECT_EQ(set_at(u"/ID:3", later, first), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_EQ(CeClearUserNotification(nullptr), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  auto rows = notify::NotificationStore().pending();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].handle, static_cast<int64_t>(reinterpret_cast<uintptr_t>(second)));
  EXPECT_EQ(rows[0].arguments, u"/ID:2");

  // Replacing a pending one keeps its handle and takes the new contents.
  EXPECT_EQ(set_at(u"/ID:4", local_in(7200 * 1000), second), second);
  rows = notify::NotificationStore().pending();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].arguments, u"/ID:4");
}

TEST_F(BadInputTest, ACorruptRowIsDroppedWithALogLineAndTheRestIsStillDelivered) {
  ASSERT_NE(set_at(u"/ID:1", local_in(3600 * 1000)), nullptr);  // creates the tables
  stop_daemon(SIGTERM);
  {
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(registry_database().c_str(), &database), SQLITE_OK);
    // Each row is broken in one way. The first has a readable start long past, so its missing
    // application must be the reason; the other two name the recorder and fail on unreadable text
    // and on NULL.
    const char* rows =
        "INSERT INTO notify_pending (application, arguments, start_local) VALUES "
        "(NULL, '/ID:7', '2000-01-01T00:00:00.000'), "
        "('\\Windows\\recorder.exe', '/ID:8', 'not a time'), "
        "('\\Windows\\recorder.exe', '/ID:9', NULL)";
    // EXPECT, not ASSERT: a failed insert must still reach sqlite3_close.
    EXPECT_EQ(sqlite3_exec(database, rows, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);
  }
  ASSERT_NE(set_at(u"/ID:2", local_in(1000)), nullptr);  // starts the daemon again

  EXPECT_TRUE(wait_until([this] { return !recorded_command_lines().empty(); }));
  EXPECT_EQ(recorded_command_lines(), std::vector<std::string>{"/ID:2"});
  auto skipped = log_lines("notify.skip");
  ASSERT_EQ(skipped.size(), 3u);
  EXPECT_EQ(json_field(skipped[0], "reason"), "no application");
  EXPECT_EQ(json_field(skipped[1], "reason"), "bad start time");
  EXPECT_EQ(json_field(skipped[2], "reason"), "bad start time");

  // Only the good pending row is left, and the daemon still serves.
  auto left = notify::NotificationStore().pending();
  // Of five rows in all, three were skipped and /ID:2 was delivered, which leaves the one due in
  // an hour.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].arguments, u"/ID:1");
  ASSERT_TRUE(daemon_pid());
  // Signal 0 delivers nothing and only asks whether the process exists.
  EXPECT_EQ(::kill(*daemon_pid(), 0), 0);
  ASSERT_NE(set_at(u"/ID:3", local_in(500)), nullptr);
  EXPECT_TRUE(wait_until([this] { return recorded_command_lines().size() == 2; }));
}

}  // namespace
}  // namespace corv::testing
