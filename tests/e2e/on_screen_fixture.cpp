#include "e2e/on_screen_fixture.h"

#include "support/device_log_reader.h"

namespace corv::testing {

void OnScreenTest::wait_for_main_window_in_front() {
  ASSERT_TRUE(wait_until([] {
    HWND main_window = FindWindowW(u"Corvane", u"Corvane");
    return main_window != nullptr && GetForegroundWindow() == main_window;
  })) << "the main window did not come to the front";
}

void OnScreenTest::key(const char* name) { ASSERT_EQ(corv({"key", name}), 0) << name; }

void OnScreenTest::keys(std::initializer_list<const char*> names) {
  for (const char* name : names) key(name);
}

void OnScreenTest::tap(int x, int y) {
  ASSERT_EQ(corv({"tap", std::to_string(x), std::to_string(y)}), 0) << x << "," << y;
}

size_t OnScreenTest::windows_shown(const std::string& window_class) {
  size_t count = 0;
  for (const std::string& line : lines_of("window.show", "Corvane")) {
    if (json_field(line, "class") == window_class) ++count;
  }
  return count;
}

void OnScreenTest::wait_for_window(const std::string& window_class, size_t shown_before) {
  ASSERT_TRUE(wait_until([&] { return windows_shown(window_class) > shown_before; }))
      << "no new " << window_class;
}

size_t OnScreenTest::dialog_ends(int template_id) {
  size_t count = 0;
  for (const std::string& line : lines_of("dialog.end", "Corvane")) {
    if (json_number(line, "template") == template_id) ++count;
  }
  return count;
}

int OnScreenTest::wait_for_dialog_end(int template_id, size_t ended_before,
                                      std::chrono::seconds timeout) {
  int result = -100;
  EXPECT_TRUE(wait_until(
      [&] {
        size_t seen = 0;
        for (const std::string& line : lines_of("dialog.end", "Corvane")) {
          if (json_number(line, "template") != template_id || ++seen <= ended_before) continue;
          result = static_cast<int>(json_number(line, "result").value_or(-100));
          return true;
        }
        return false;
      },
      timeout))
      << "dialog " << template_id << " did not end";
  return result;
}

}  // namespace corv::testing
