// A throw-away device with the real programs installed and the real notification
// service, as a user would have it; everything the test started is stopped at its end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corv/process.h"
#include "corv/window.h"
#include "support/device_log_reader.h"
#include "support/test_device.h"

namespace corv::testing {

constexpr const char16_t* kMainProgram = u"\\IPSM\\Program Files\\Corvane\\Corvane.exe";
constexpr const char16_t* kManagerProgram = u"\\Application Data\\Corvane\\Corvmgr.exe";

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the device command (./corv without the build step) and returns its exit code.
  int corv(const std::vector<std::string>& arguments);
  // Starts a device program as the platform does; its process id, 0 when it did not start.
  DWORD start(const char16_t* program, const char16_t* command_line);
  // Waits for a started program to end; its exit code, or -1 on timeout.
  int wait_for_exit(DWORD process_id, int timeout_ms = 30000);
  void set_alarm(int index, bool on, int hour, int minute);
  // A plain start of the main program, which arms the alarms, and the user closing it
  // again once its window shows.
  void start_and_close_main_program();
  // The start time of the pending notification with these arguments, "" when none.
  static std::string pending_start(const std::u16string& arguments);
  // The log lines of an event written by one program ("" for any).
  std::vector<std::string> lines_of(const std::string& event, const std::string& program = "");
  // The main program's latest "window.show" line of a dialog, "" when none.
  std::string last_dialog_shown();

  TestDevice device_;

 private:
  std::vector<PROCESS_INFORMATION> started_;
};

// The start time of the pending notification with these arguments, "" when none.
std::string pending_start_of(const std::string& arguments);

// Milliseconds of the "t" field of a log line, counted from an arbitrary origin.
int64_t log_time_ms(const std::string& line);

}  // namespace corv::testing
