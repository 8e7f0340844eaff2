#include "e2e/e2e_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "base/unicode.h"
#include "corv/files.h"
#include "corv/registry.h"
#include "corv/text.h"
#include "notify/notification_store.h"
#include "support/host_program.h"

namespace corv::testing {

void EndToEndTest::SetUp() {
  // Switches of the device, so that every program of it has them, whoever starts it: no
  // screen (message boxes go to the log and are answered at once; TestDevice sets it) and
  // no sound hardware (the programs play into nothing).
  device_.set_property("audio_driver", "dummy");
  ASSERT_EQ(corv({"install"}), 0);
}

void EndToEndTest::TearDown() {
  // Stopping comes before the log is read, so what the programs write while ending can still be
  // printed. Its exit code is ignored and does not fail the test.
  corv({"stop"});
  // A failed road is read from its log: the device goes with the test.
  if (HasFailure()) {
    std::ifstream log(device_.folder() / "log.jsonl");
    std::string line;
    std::fprintf(stderr, "---- the device log of the failed test\n");
    while (std::getline(log, line)) {
      // Key events are left out by matching the raw text, which relies on the log having no space
      // after the colon.
      if (line.find("\"ev\":\"key\"") == std::string::npos)
        std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
  for (PROCESS_INFORMATION& information : started_) CloseHandle(information.hProcess);
}

namespace {

// The process ids of the manager runs that the service started for a time or zone change.
std::vector<int64_t> clock_change_runs() {
  std::vector<int64_t> runs;
  for (const std::string& line : log_lines("process.main")) {
    std::string command_line = json_field(line, "cmdline");
    if (json_field(line, "prog") == "Corvmgr" &&
        (command_line == "AppRunAfterTimeChange" || command_line == "AppRunAfterTzChange")) {
      runs.push_back(json_number(line, "pid").value_or(0));
    }
  }
  return runs;
}

bool has_exited(int64_t process_id) {
  for (const std::string& line : log_lines("process.exit")) {
    if (json_number(line, "pid") == process_id) return true;
  }
  return false;
}

}  // namespace

// Returns the command's exit code even when the wait for the manager times out. A failed command,
// or one that only reads the time, returns without waiting.
int EndToEndTest::corv(const std::vector<std::string>& arguments) {
  bool sets_clock = arguments.size() >= 2 && (arguments[0] == "time" || arguments[0] == "tz") &&
                    arguments[1] == "set";
  // Counted before the command, because the manager may already be running when the command
  // returns. With one earlier run, the wait needs a second entry and checks the exit from index 1
  // on.
  size_t runs_before = clock_change_runs().size();
  int code = run_device_command(arguments, device_.folder()).exit_code;
  // As a user would, wait for the device to have re-armed for the new time before going
  // on: the installed manager is registered for the change and re-arms every alarm.
  if (code == 0 && sets_clock) {
    wait_until(
        [runs_before] {
          std::vector<int64_t> runs = clock_change_runs();
          if (runs.size() <= runs_before) return false;
          for (size_t index = runs_before; index < runs.size(); ++index) {
            if (!has_exited(runs[index])) return false;
          }
          return true;
        },
        std::chrono::seconds(10));
  }
  return code;
}

DWORD EndToEndTest::start(const char16_t* program, const char16_t* command_line) {
  // CreateProcessW may write to its command line, so it gets a writable copy, cut to 1023
  // characters and the terminator.
  WCHAR line[1024] = {0};
  if (command_line != nullptr) lstrcpynW(line, command_line, 1024);
  PROCESS_INFORMATION information{};
  if (!CreateProcessW(program, command_line != nullptr ? line : nullptr, nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, nullptr, &information)) {
    return 0;
  }
  started_.push_back(information);
  return information.dwProcessId;
}

// Answers -1 both on a timeout and for an id that did not come from start(). The exit code is read
// only once the handle is signalled, as a running process would report STILL_ACTIVE.
int EndToEndTest::wait_for_exit(DWORD process_id, int timeout_ms) {
  for (PROCESS_INFORMATION& information : started_) {
    if (information.dwProcessId != process_id) continue;
    if (WaitForSingleObject(information.hProcess, static_cast<DWORD>(timeout_ms)) !=
        WAIT_OBJECT_0) {
      return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(information.hProcess, &code);
    return static_cast<int>(code);
  }
  return -1;
}

// Writes the registry values only; a program has to run afterwards to arm the alarm from them.
void EndToEndTest::set_alarm(int index, bool on, int hour, int minute) {
  std::string key = "Software\\Marlstone\\Corvane\\Alarms\\" + std::to_string(index);
  ASSERT_EQ(corv({"reg", "set", key, "AlarmOn", "dword", on ? "1" : "0"}), 0);
  ASSERT_EQ(corv({"reg", "set", key, "AThour", "dword", std::to_string(hour)}), 0);
  ASSERT_EQ(corv({"reg", "set", key, "ATmin", "dword", std::to_string(minute)}), 0);
}

void EndToEndTest::start_and_close_main_program() {
  // Taken before the start, so that an earlier notification of the program does not end the wait.
  // WM_CLOSE follows only after a new one is set and the window exists.
  size_t armed = lines_of("notify.set", "Corvane").size();
  DWORD process = start(kMainProgram, nullptr);
  ASSERT_NE(process, 0u);
  ASSERT_TRUE(wait_until([&] { return lines_of("notify.set", "Corvane").size() > armed; }));
  ASSERT_TRUE(wait_until([] { return FindWindowW(u"Corvane", u"Corvane") != nullptr; }));
  PostMessageW(FindWindowW(u"Corvane", u"Corvane"), WM_CLOSE, 0, 0);
  ASSERT_EQ(wait_for_exit(process), 0);
}

// An empty string means nothing is pending with these arguments; with duplicates, the first in the
// store's order counts.
std::string EndToEndTest::pending_start(const std::u16string& arguments) {
  notify::NotificationStore store;
  for (const auto& notification : store.pending()) {
    if (notification.arguments == arguments) return notification.start_local;
  }
  return "";
}

std::vector<std::string> EndToEndTest::lines_of(const std::string& event,
                                                const std::string& program) {
  std::vector<std::string> lines;
  for (const std::string& line : log_lines(event)) {
    if (program.empty() || json_field(line, "prog") == program) lines.push_back(line);
  }
  return lines;
}

std::string EndToEndTest::last_dialog_shown() {
  std::string shown;
  for (const std::string& line : lines_of("window.show", "Corvane")) {
    if (json_field(line, "class") == "Dialog") shown = line;
  }
  return shown;
}

std::string pending_start_of(const std::string& arguments) {
  for (const auto& notification : notify::NotificationStore().pending()) {
    if (to_utf8(notification.arguments) == arguments) return notification.start_local;
  }
  return "";
}

// Reads the time as UTC, whatever the host's zone: 1970-01-01T00:00:01.250 gives 1250. Text
// without all seven numbers gives 0.
int64_t log_time_ms(const std::string& line) {
  std::tm calendar{};
  int milliseconds = 0;
  std::string text = json_field(line, "t");
  if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%d", &calendar.tm_year, &calendar.tm_mon,
                  &calendar.tm_mday, &calendar.tm_hour, &calendar.tm_min, &calendar.tm_sec,
                  &milliseconds) != 7) {
    return 0;
  }
  calendar.tm_year -= 1900;
  calendar.tm_mon -= 1;
  return int64_t{timegm(&calendar)} * 1000 + milliseconds;
}

}  // namespace corv::testing
