// Time and zone changes: the programs registered for them run with their command lines,
// and a pending notification keeps its local time, so it moves with the clock.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/clock.h"
#include "base/device.h"
#include "notify/notification_store.h"
#include "notify/notify_service.h"
#include "platform/notify/notify_fixture.h"

namespace corv::testing {
namespace {
namespace fs = std::filesystem;

bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

using ClockEventsTest = NotifyTest;

TEST_F(ClockEventsTest, SettingTheTimeRunsTheTimeChangeProgramAndMovesPendingNotifications) {
  ASSERT_NE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
  SYSTEMTIME due = local_in(3600 * 1000);
  ASSERT_NE(set_at(u"/ID:5", due), nullptr);

  // The device clock jumps to two seconds before the notification's local time.
  int64_t due_utc_ms = 0;
  ASSERT_TRUE(local_to_utc_ms(due, due_utc_ms));
  SYSTEMTIME shortly_before = utc_ms_to_local(due_utc_ms - 2000);
  ASSERT_NE(SetLocalTime(&shortly_before), FALSE);

  EXPECT_TRUE(wait_until([this] { return recorded_command_lines().size() == 2; }))
      << "recorded: " << ::testing::PrintToString(recorded_command_lines());
  EXPECT_TRUE(wait_until([this] { return recorded_command_lines().size() == 2; }));
  EXPECT_EQ(recorded_command_lines(), (std::vector<std::string>{"AppRunAfterTimeChange", "/ID:5"}));
  EXPECT_EQ(pending_count(), 0u);
}

TEST_F(ClockEventsTest, SettingTheZoneRunsTheZoneChangeProgramAndMovesPendingNotifications) {
  ASSERT_NE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TZ_CHANGE), FALSE);
  // An hour and two seconds ahead in Moscow is two seconds ahead in Dubai, an hour east.
  ASSERT_NE(set_at(u"/ID:6", local_in(3600 * 1000 + 2000)), nullptr);
  ASSERT_TRUE(set_device_time_zone("Asia/Dubai"));

  EXPECT_TRUE(wait_until([this] { return recorded_command_lines().size() == 2; }))
      << "recorded: " << ::testing::PrintToString(recorded_command_lines());
  EXPECT_EQ(recorded_command_lines(), (std::vector<std::string>{"AppRunAfterTzChange", "/ID:6"}));
  // A zone change is no time change.
  EXPECT_TRUE(log_lines("notify.time_change").empty());
}

// The programs registered for a change run before what the change made due, but a program
// that does not finish holds delivery back only for a bounded time: an alarm still rings.
TEST_F(ClockEventsTest, ARegisteredProgramThatDoesNotFinishDelaysDeliveryOnlyForItsBound) {
  fs::path release = device_.folder() / "release";
  std::ofstream(device_.folder() / "recorder.conf", std::ios::app)
      << "hold = " << release.string() << "\n";
  // Whatever happens below, the held recorders end with the test.
  struct Release {
    fs::path file;
    ~Release() {
      std::ofstream(file) << "go\n";
      wait_until(
          [] { return log_lines("process.exit").size() == log_lines("process.main").size(); });
    }
  } release_at_end{release};
  ASSERT_NE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
  SYSTEMTIME due = local_in(3600 * 1000);
  ASSERT_NE(set_at(u"/ID:5", due), nullptr);

  // The clock moves past the notification; the program for the change never ends.
  int64_t due_utc_ms = 0;
  ASSERT_TRUE(local_to_utc_ms(due, due_utc_ms));
  SYSTEMTIME past = utc_ms_to_local(due_utc_ms + 1000);
  ASSERT_NE(SetLocalTime(&past), FALSE);
  ASSERT_TRUE(wait_until([this] { return !recorded_command_lines().empty(); }));
  std::this_thread::sleep_for(std::chrono::seconds(5));
  EXPECT_TRUE(log_lines("notify.fire").empty()) << "delivered while the program ran";
  EXPECT_TRUE(
      wait_until([this] { return !log_lines("notify.fire").empty(); }, std::chrono::seconds(10)))
      << "never delivered";
  EXPECT_TRUE(wait_until([this] { return recorded_command_lines().size() == 2; }));
  EXPECT_EQ(recorded_command_lines(), (std::vector<std::string>{"AppRunAfterTimeChange", "/ID:5"}));
}

TEST_F(ClockEventsTest, AChangeMadeWhileTheDaemonWasDownIsRaisedWhenItStarts) {
  ASSERT_NE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
  ASSERT_NE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TZ_CHANGE), FALSE);
  stop_daemon(SIGTERM);
  ASSERT_FALSE(daemon_pid());

  SYSTEMTIME later = local_in(86400 * 1000);
  ASSERT_NE(SetLocalTime(&later), FALSE);
  ASSERT_TRUE(set_device_time_zone("Asia/Tokyo"));
  ASSERT_TRUE(notify::wake_service());

  EXPECT_TRUE(wait_until([this] { return recorded_command_lines().size() == 2; }));
  auto recorded = recorded_command_lines();
  EXPECT_TRUE(contains(recorded, "AppRunAfterTimeChange")) << ::testing::PrintToString(recorded);
  EXPECT_TRUE(contains(recorded, "AppRunAfterTzChange")) << ::testing::PrintToString(recorded);
}

// A device being removed loses its files one by one. Its daemon must end at the first of
// them, and not take the vanished device.conf for a clock change and start programs into
// the ruins: what they would write keeps the folder from going, and the daemon with it.
TEST_F(ClockEventsTest, ADeviceBeingRemovedEndsItsDaemonWithoutStartingAnything) {
  for (const char* first_gone : {"device.conf", "registry.db"}) {
    SCOPED_TRACE(first_gone);
    // A daemon that has seen the clock, then a time change it ran the recorder for.
    ASSERT_NE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
    ASSERT_TRUE(wait_until(
        [] { return notify::NotificationStore().state("clock_offset_ms").has_value(); }));
    SYSTEMTIME later = local_in(3600 * 1000);
    ASSERT_NE(SetLocalTime(&later), FALSE);
    ASSERT_TRUE(wait_until([this] { return !recorded_command_lines().empty(); }));
    // The daemon has let the recorder finish and is idle again.
    ASSERT_TRUE(wait_until([] { return !log_lines("notify.event.wait").empty(); }));
    std::optional<pid_t> daemon = daemon_pid();
    ASSERT_TRUE(daemon);

    std::filesystem::path log = device_.folder() / "log.jsonl";
    uintmax_t log_size = std::filesystem::file_size(log);
    std::filesystem::remove(device_.folder() / first_gone);
    EXPECT_TRUE(wait_until([&] { return ::kill(*daemon, 0) != 0; }, std::chrono::seconds(5)))
        << "the daemon outlived its device";
    EXPECT_EQ(std::filesystem::file_size(log), log_size)
        << "it wrote into the device being removed";
    // The next round starts on a fresh device in the same folder.
    stop_daemon(SIGKILL);
    for (const char* name :
         {"log.jsonl", "device.conf", "registry.db", "registry.db-wal", "registry.db-shm"}) {
      std::filesystem::remove(device_.folder() / name);
    }
  }
}

TEST_F(ClockEventsTest, RegistrationsAreKeptOncePerProgramAndEventAndEventZeroRemovesThem) {
  ASSERT_NE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
  ASSERT_NE(CeRunAppAtEvent(u"\\WINDOWS\\Recorder.exe", NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
  ASSERT_NE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TZ_CHANGE), FALSE);
  ASSERT_NE(CeRunAppAtEvent(u"\\Windows\\other.exe", NOTIFICATION_EVENT_TZ_CHANGE), FALSE);
  EXPECT_EQ(notify::NotificationStore().events().size(), 3u);

  ASSERT_NE(CeRunAppAtEvent(u"\\windows\\RECORDER.EXE", NOTIFICATION_EVENT_NONE), FALSE);
  auto left = notify::NotificationStore().events();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].application, u"\\Windows\\other.exe");

  // With nothing registered for it, a time change starts nothing.
  SYSTEMTIME later = local_in(3600 * 1000);
  ASSERT_NE(SetLocalTime(&later), FALSE);
  EXPECT_TRUE(wait_until([this] { return !log_lines("notify.time_change").empty(); }));
  EXPECT_TRUE(log_lines("notify.event.run").empty());
}

}  // namespace
}  // namespace corv::testing
