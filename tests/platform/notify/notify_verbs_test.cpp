// The device command's notification and clock verbs, run as a user runs them.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "base/clock.h"
#include "base/device.h"
#include "corv/files.h"
#include "corv/process.h"
#include "platform/notify/notify_fixture.h"
#include "support/host_program.h"

// Passed to posix_spawn below, so that the bystander gets this process's environment.
extern char** environ;

namespace corv::testing {
namespace {
namespace fs = std::filesystem;

struct VerbResult {
  // Starts at -1, which no exit status can be, as those run from 0 to 255.
  int code = -1;
  std::string out;  // standard output, then standard error
};

class NotifyVerbsTest : public NotifyTest {
 protected:
  // Runs the device command on the fixture's device folder and joins both streams, so a test finds
  // a message whichever stream it went to.
  VerbResult corv(std::vector<std::string> arguments) {
    CommandRun run = run_device_command(std::move(arguments), device_.folder());
    return VerbResult{run.exit_code, run.out + run.error};
  }
};

TEST_F(NotifyVerbsTest, NotifyListShowsPendingRegistrationsAndWhetherAlarmsCanWake) {
  SYSTEMTIME start = local_in(3600 * 1000);
  HNOTIFICATION handle = set_at(u"/ID:4", start);
  ASSERT_NE(handle, nullptr);
  // An event registration beside the timed one, so that the list has both kinds to show.
  ASSERT_NE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TZ_CHANGE), FALSE);

  VerbResult list = corv({"notify", "list"});
  EXPECT_EQ(list.code, 0);
  // The columns are separated by tabs: the handle as a decimal number, application, arguments and
  // stored local time. A handle of 5 would begin the row with "5" and a tab.
  std::string row = std::to_string(reinterpret_cast<uintptr_t>(handle)) +
                    "\t\\Windows\\recorder.exe\t/ID:4\t" + format_local_time(start);
  EXPECT_NE(list.out.find(row), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("12 (time zone change)\t\\Windows\\recorder.exe"), std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("Service: running"), std::string::npos) << list.out;
  // Whatever the list says about waking is accepted, except that it is not known yet.
  EXPECT_NE(list.out.find("Wake from suspend: "), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find("not known yet"), std::string::npos) << list.out;
}

TEST_F(NotifyVerbsTest, NotifyListShowsWhenEachStoredLocalTimeIsReallyDue) {
  // Replaces the fixture's Moscow zone, which has no summer time and so no skipped or repeated
  // hour.
  device_.set_property("time_zone", "Europe/Berlin");
  struct Case {
    const char* start;  // the stored local time
    const char* due;    // what the list shows beside it
  };
  // On 28 March Berlin's clocks jump from 02:00 to 03:00, so 02:30 does not exist and the alarm is
  // due at the jump, 03:00+02:00 or 01:00 UTC, not at 03:30. On 31 October 02:30 comes twice, and
  // the first one counts: +02:00, or 00:30 UTC, an hour before the second. In December the stored
  // time is simply due at +01:00.
  const Case cases[] = {
      {"2027-03-28T02:30:00.000", "due 2027-03-28T03:00:00.000+02:00"},  // skipped hour
      {"2027-10-31T02:30:00.000", "due 2027-10-31T02:30:00.000+02:00"},  // repeated hour
      {"2027-12-01T07:00:00.000", "due 2027-12-01T07:00:00.000+01:00"},
  };
  for (const Case& row : cases) {
    SYSTEMTIME start{};
    ASSERT_TRUE(parse_local_time(row.start, start));
    ASSERT_NE(set_at(u"/ID:1", start), nullptr);
  }
  VerbResult list = corv({"notify", "list"});
  EXPECT_EQ(list.code, 0);
  EXPECT_NE(list.out.find("due in Europe/Berlin"), std::string::npos) << list.out;
  for (const Case& row : cases) {
    // The newline makes the due time the end of its row, so an offset with anything after it would
    // not match.
    EXPECT_NE(list.out.find(std::string(row.start) + "\t" + row.due + "\n"), std::string::npos)
        << row.start << " in:\n"
        << list.out;
  }
}

TEST_F(NotifyVerbsTest, ClockVerbsSetTheDeviceClockAndRefuseWhatTheyCannotRead) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    const char* output;  // a piece of what it prints
  };
  // The rows run in order on one device, so each "time get" sees what the rows before it set. The
  // expected "05:06:0" leaves out the last digit because the clock runs on: 05:06:07 may have
  // become 05:06:08 by the time it is read. Unreadable times exit with 2, an unknown zone with 1.
  const Case cases[] = {
      {{"time", "set", "2031-03-04T05:06:07"}, 0, ""},
      {{"time", "get"}, 0, "2031-03-04T05:06:0"},
      {{"time", "set", "2031-13-04T05:06:07"}, 2, "is no time"},
      {{"time", "set", "tomorrow"}, 2, "is no time"},
      {{"tz", "set", "Nowhere/Atlantis"}, 1, "unknown time zone 'Nowhere/Atlantis'"},
      {{"tz", "set", "Asia/Tokyo"}, 0, ""},
      {{"time", "get"}, 0, "Asia/Tokyo"},
  };
  for (const Case& row : cases) {
    VerbResult run = corv(row.arguments);
    SCOPED_TRACE(::testing::PrintToString(row.arguments));
    EXPECT_EQ(run.code, row.code) << run.out;
    EXPECT_NE(run.out.find(row.output), std::string::npos) << run.out;
  }
  // The time verbs start the service, which then saw both changes.
  EXPECT_TRUE(daemon_pid());
  // The daemon writes its log in its own time, so the line may come after the verb has returned.
  EXPECT_TRUE(wait_until([this] { return !log_lines("notify.tz_change").empty(); }));
}

TEST_F(NotifyVerbsTest, StopEndsTheDevicesProgramsAndServiceAndNothingElse) {
  // Registering for an event starts the daemon, which gives the stop below a service to end.
  ASSERT_NE(CeRunAppAtEvent(kRecorder, NOTIFICATION_EVENT_TIME_CHANGE), FALSE);
  ASSERT_TRUE(daemon_pid());

  // A device program that keeps running until told.
  ::setenv("CORV_RECORDER_HOLD", (device_.folder() / "never").c_str(), 1);
  PROCESS_INFORMATION program{};
  // CreateProcessW takes a command line it may write to, so this is a string of its own and not a
  // literal.
  std::u16string command_line = u"held";
  ASSERT_NE(CreateProcessW(kRecorder, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, nullptr, &program),
            FALSE);
  ::unsetenv("CORV_RECORDER_HOLD");
  // The record is a file named after the program's pid. It may appear only after CreateProcessW
  // has returned, so the test waits for it before it calls stop.
  fs::path record = device_run_folder() / "programs" / std::to_string(program.dwProcessId);
  ASSERT_TRUE(wait_until([&] { return fs::exists(record); })) << "no record of the program";

  // A record whose pid now runs something else: that process must be left alone.
  pid_t bystander = 0;
  char sleep_program[] = "/bin/sleep";
  char seconds[] = "60";
  char* argv[] = {sleep_program, seconds, nullptr};
  ASSERT_EQ(::posix_spawn(&bystander, sleep_program, nullptr, nullptr, argv, environ), 0);
  // The record claims that the sleep process is recorder.exe. A stop that went by the pid alone
  // would kill it.
  std::ofstream(device_run_folder() / "programs" / std::to_string(bystander))
      << (device_.root() / "Windows/recorder.exe").string() << '\n';

  VerbResult stop = corv({"stop"});
  EXPECT_EQ(stop.code, 0) << stop.out;
  // Waiting on the process handle shows that the program itself ended, and not just that its
  // record went away.
  EXPECT_EQ(WaitForSingleObject(program.hProcess, 5000), WAIT_OBJECT_0);
  EXPECT_FALSE(daemon_pid());
  EXPECT_FALSE(fs::exists(record));
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has ended.
  EXPECT_EQ(::waitpid(bystander, &status, WNOHANG), 0)
      << "corv stop killed a process it did not own";
  ::kill(bystander, SIGKILL);
  ::waitpid(bystander, &status, 0);
  CloseHandle(program.hProcess);
  CloseHandle(program.hThread);
}

}  // namespace
}  // namespace corv::testing
