// A device with the real notification daemon: CORV_NOTIFYD names the built corv-notifyd,
// the recorder program is at \Windows\recorder.exe, and the daemon the test started is
// stopped (SIGTERM through its pid file) when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "corv/notify.h"
#include "support/device_log_reader.h"
#include "support/test_device.h"

namespace corv::testing {

constexpr const char16_t* kRecorder = u"\\Windows\\recorder.exe";

class NotifyTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The device's local time this many milliseconds from now.
  static SYSTEMTIME local_in(int64_t milliseconds);
  // A trigger as the programs fill it: CNT_TIME, start and end at start.
  CE_NOTIFICATION_TRIGGER trigger(const char16_t* application, const char16_t* arguments,
                                  const SYSTEMTIME& start);
  HNOTIFICATION set_at(const char16_t* arguments, const SYSTEMTIME& start,
                       HNOTIFICATION replace = nullptr);

  std::optional<pid_t> daemon_pid();
  // Stops the device's daemon: SIGTERM (or the signal given), then waits until it has
  // let go of its pid file.
  void stop_daemon(int signal_number);
  // Command lines the recorder was started with, in order, from the device log.
  std::vector<std::string> recorded_command_lines();
  size_t pending_count();


  TestDevice device_;
  std::filesystem::path recorder_out_;

 private:
  std::vector<std::u16string> texts_;  // keeps the triggers' strings alive
};


}  // namespace corv::testing
