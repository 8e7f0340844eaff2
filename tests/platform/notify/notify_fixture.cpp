/*
 * Prepares a device on which the real daemon can start the recorder, and gives the tests helpers
 * to set notifications and to watch what follows. SetUp has to come before the first notification,
 * because it names the daemon's binary and puts the recorder where the triggers point. Tests then
 * build a start time from the device clock and hand it over with a trigger; the result is read
 * back from the device log and the notification store. TearDown ends the daemon, by force if it
 * does not go.
 */
#include "platform/notify/notify_fixture.h"

#include <signal.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include "base/clock.h"
#include "base/device_log.h"
#include "notify/notification_store.h"
#include "notify/notify_service.h"

namespace corv::testing {
namespace fs = std::filesystem;

void NotifyTest::SetUp() {
  ::setenv("CORV_NOTIFYD", CORV_NOTIFYD_BINARY, 1);
  // A zone without summer time, so the expected local times are plain arithmetic.
  device_.set_property("time_zone", "Europe/Moscow");
  // The folder must exist first, since copy_file creates no parent folders.
  fs::create_directories(device_.root() / "Windows");
  fs::copy_file(CORV_RECORDER, device_.root() / "Windows/recorder.exe");
  recorder_out_ = device_.folder() / "recorded.txt";
  // The service passes none of the test's variables on to the recorder it starts.
  std::ofstream(device_.folder() / "recorder.conf") << "out = " << recorder_out_.string() << "\n";
}

void NotifyTest::TearDown() {
  stop_daemon(SIGTERM);
  ::unsetenv("CORV_NOTIFYD");
}

// Adds to the device's clock in UTC and converts last. In the fixture's Moscow zone, 09:00 UTC
// plus 3600 * 1000 gives 10:00 UTC, which is 13:00 local.
SYSTEMTIME NotifyTest::local_in(int64_t milliseconds) {
  return utc_ms_to_local(device_now_utc_ms() + milliseconds);
}

CE_NOTIFICATION_TRIGGER NotifyTest::trigger(const char16_t* application, const char16_t* arguments,
                                            const SYSTEMTIME& start) {
  CE_NOTIFICATION_TRIGGER record{};
  record.dwSize = CE_NOTIFICATION_TRIGGER_SIZE;
  record.dwType = CNT_TIME;
  // A null application or arguments leaves the pointer null, as the empty record has it.
  if (application != nullptr) record.lpszApplication = texts_.emplace_back(application).data();
  if (arguments != nullptr) record.lpszArguments = texts_.emplace_back(arguments).data();
  record.stStartTime = start;
  record.stEndTime = start;
  return record;
}

HNOTIFICATION NotifyTest::set_at(const char16_t* arguments, const SYSTEMTIME& start,
                                 HNOTIFICATION replace) {
  CE_NOTIFICATION_TRIGGER record = trigger(kRecorder, arguments, start);
  CE_USER_NOTIFICATION user{};
  return CeSetUserNotificationEx(replace, &record, &user);
}

std::optional<pid_t> NotifyTest::daemon_pid() { return notify::running_daemon_pid(); }

void NotifyTest::stop_daemon(int signal_number) {
  std::optional<pid_t> pid = daemon_pid();
  if (!pid) return;
  ::kill(*pid, signal_number);
  // A daemon that keeps its pid file for five seconds is killed, and the second wait gives it
  // another five to disappear.
  if (!wait_until([this] { return !daemon_pid(); }, std::chrono::seconds(5))) {
    ::kill(*pid, SIGKILL);
    wait_until([this] { return !daemon_pid(); }, std::chrono::seconds(5));
  }
}

std::vector<std::string> NotifyTest::recorded_command_lines() {
  std::vector<std::string> command_lines;
  for (const std::string& line : log_lines("process.main")) {
    // Other programs may write process.main lines too, so only the recorder's count.
    if (json_field(line, "prog") == "recorder")
      command_lines.push_back(json_field(line, "cmdline"));
  }
  return command_lines;
}

size_t NotifyTest::pending_count() { return notify::NotificationStore().pending().size(); }

}  // namespace corv::testing
