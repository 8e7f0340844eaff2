/*
 * Records what a test's windows receive and compares it with a table of expected messages. The
 * constructor registers a window class whose procedure notes each message, runs the test's hook
 * and then answers from a map or through the default procedure. That state is static because a
 * window procedure is a plain function with no fixture object to reach, so every test starts by
 * resetting it. Sent messages are recorded during the call that causes them, posted ones when a
 * pump dispatches them.
 */
#include "platform/window/window_fixture.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/device_log.h"
#include "window/window_system.h"

namespace corv::testing {

std::vector<SeenMessage> WindowTest::seen;
std::map<UINT, LRESULT> WindowTest::answers;
std::function<void(HWND, UINT, WPARAM, LPARAM)> WindowTest::on_message;

namespace {

LRESULT RecorderProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Recording comes before the hook, so messages the hook itself sends stand after this one in the
  // list.
  WindowTest::seen.push_back({window, message, wparam, lparam});
  if (WindowTest::on_message) WindowTest::on_message(window, message, wparam, lparam);
  // The lookup follows the hook, so a hook can still set the answer to the message it is handling.
  if (auto answer = WindowTest::answers.find(message); answer != WindowTest::answers.end()) {
    return answer->second;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

std::string message_name(UINT message) {
  static const std::map<UINT, const char*> names = {
      {WM_CREATE, "WM_CREATE"},       {WM_DESTROY, "WM_DESTROY"},
      {WM_MOVE, "WM_MOVE"},           {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"},   {WM_ENABLE, "WM_ENABLE"},
      {WM_SETTEXT, "WM_SETTEXT"},     {WM_GETTEXT, "WM_GETTEXT"},
      {WM_PAINT, "WM_PAINT"},         {WM_CLOSE, "WM_CLOSE"},
      {WM_QUIT, "WM_QUIT"},           {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_TIMER, "WM_TIMER"},
      {WM_COMMAND, "WM_COMMAND"},     {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"}};
  if (auto found = names.find(message); found != names.end()) return found->second;
  // WM_APP + 1 becomes "WM_APP+1"; smaller numbers missing from the table are printed in
  // hexadecimal.
  if (message >= WM_APP) return "WM_APP+" + std::to_string(message - WM_APP);
  return "0x" + [&] {
    std::ostringstream hex;
    hex << std::hex << message;
    return hex.str();
  }();
}

WindowTest::WindowTest() {
  seen.clear();
  answers.clear();
  on_message = nullptr;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = RecorderProc;
  // Room for two pointer-sized values, at offsets 0 and sizeof(LONG_PTR).
  window_class.cbWndExtra = 2 * sizeof(LONG_PTR);
  window_class.lpszClassName = RecorderClass;
  RegisterClassW(&window_class);
}

WindowTest::~WindowTest() {
  // The hook may hold references to locals of the finished test body, and destroying windows below
  // still runs the procedure, so it must go first.
  on_message = nullptr;
  answers.clear();
  // No window, timer or message of one test reaches the next.
  while (!window::window_table().top_level.empty() &&
         DestroyWindow(window::window_table().top_level.front())) {
  }
  // What is left in the queue is removed without being dispatched. The class goes last, since it
  // cannot be unregistered while it has windows.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  UnregisterClassW(RecorderClass, nullptr);
}

HWND WindowTest::make_window(LPCWSTR title, DWORD style, HWND owner_or_parent, DWORD ex_style) {
  return CreateWindowExW(ex_style, RecorderClass, title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, owner_or_parent, nullptr, nullptr, nullptr);
}

void WindowTest::pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

bool WindowTest::pump_until(const std::function<bool()>& done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the deadline, so one that comes true during the last sleep
  // still counts as success.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void WindowTest::expect_sequence(const std::vector<ExpectedMessage>& expected) {
  // Equal lengths are required first, which keeps the indexing of both lists in range.
  bool same = expected.size() == seen.size();
  for (size_t at = 0; same && at < expected.size(); ++at) {
    same = expected[at].window == seen[at].window && expected[at].message == seen[at].message &&
           (!expected[at].wparam || *expected[at].wparam == seen[at].wparam);
  }
  if (!same) {
    std::ostringstream table;
    table << "expected:\n";
    for (const ExpectedMessage& row : expected) {
      table << "  " << row.window << " " << message_name(row.message);
      if (row.wparam) table << " wParam " << *row.wparam;
      table << "\n";
    }
    table << "received:\n";
    for (const SeenMessage& row : seen) {
      table << "  " << row.window << " " << message_name(row.message) << " wParam " << row.wparam
            << "\n";
    }
    // The failure does not stop the test, and the list is cleared either way, so a later check
    // starts afresh.
    ADD_FAILURE() << table.str();
  }
  seen.clear();
}

std::vector<std::string> WindowTest::log_lines(const std::string& event) const {
  std::ifstream in(log_file_path());
  std::vector<std::string> lines;
  std::string line;
  // The closing quote makes the match exact: "power" does not find "power.set".
  std::string marker = "\"ev\":\"" + event + "\"";
  while (std::getline(in, line)) {
    if (line.find(marker) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

}  // namespace corv::testing
