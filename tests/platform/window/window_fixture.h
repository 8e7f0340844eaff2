// Message-sequence tests of the window system: a window class whose procedure records
// every message it receives, and a comparison of what arrived with an expected table.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "corv/window.h"
#include "support/test_device.h"

namespace corv::testing {

struct SeenMessage {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// One row of an expected sequence; wParam is compared only when given.
struct ExpectedMessage {
  HWND window;
  UINT message;
  std::optional<WPARAM> wparam = std::nullopt;
};

std::string message_name(UINT message);

class WindowTest : public ::testing::Test {
 protected:
  static constexpr const WCHAR* RecorderClass = u"RecorderClass";

  WindowTest();
  ~WindowTest() override;

  // A window of the recording class; owner_or_parent is the parent of a WS_CHILD window.
  HWND make_window(LPCWSTR title, DWORD style = 0, HWND owner_or_parent = nullptr,
                   DWORD ex_style = 0);
  // Takes and dispatches messages until none is waiting.
  void pump();
  // Takes and dispatches messages until done() holds or seconds pass; false on time-out.
  bool pump_until(const std::function<bool()>& done, double seconds = 10);
  // Compares what the windows received since the last check with the table, and forgets it.
  void expect_sequence(const std::vector<ExpectedMessage>& expected);
  // The device log's lines of one event.
  std::vector<std::string> log_lines(const std::string& event) const;

  TestDevice device_;

 public:
  // The recording window procedure's state. What every recording window received, in
  // order:
  static std::vector<SeenMessage> seen;
  // Answers for messages (by number) instead of the default procedure's.
  static std::map<UINT, LRESULT> answers;
  // Runs inside the window procedure, after recording and before answering.
  static std::function<void(HWND, UINT, WPARAM, LPARAM)> on_message;
};

}  // namespace corv::testing
