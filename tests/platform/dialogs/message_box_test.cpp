// Message boxes: logged and answered at once where none is drawn; on the screen, drawn
// over a disabled owner and answered by `corv key` from another process.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "display/screen.h"
#include "platform/dialogs/dialogs_fixture.h"
#include "support/device_log_reader.h"

// Checks MessageBoxW in two modes: as set up by default it answers at once and only writes a log
// line, and with the message_boxes property set to "screen" it runs a modal loop until a key
// answers it. That call blocks, so the screen tests queue their step with run_steps first and the
// step runs inside the box's loop. What a step sees travels out through captured locals, checked
// after the call returns.
extern char** environ;

namespace corv::testing {
namespace {

constexpr COLORREF ErrorRed = RGB(200, 0, 0);
constexpr COLORREF LabelWhite = RGB(255, 255, 255);

TEST_F(DialogTest, WithoutAScreenTheBoxIsLoggedAndAnsweredAtOnce) {
  struct Case {
    UINT type;
    int answer;
    const char* logged;
  };
  const Case cases[] = {{MB_OK | MB_ICONERROR, IDOK, "OK"},
                        {MB_OKCANCEL, IDOK, "OK"},
                        {MB_YESNO | MB_ICONQUESTION, IDYES, "Yes"}};
  for (const Case& row : cases) {
    EXPECT_EQ(MessageBoxW(nullptr, u"Невозможно найти файл", u"Error", row.type), row.answer);
  }
  std::vector<std::string> lines = log_lines("msgbox");
  ASSERT_EQ(lines.size(), std::size(cases));
  // Lines are matched to cases by position, so this also checks that boxes are logged in the order
  // they were shown.
  for (size_t at = 0; at < std::size(cases); ++at) {
    EXPECT_EQ(json_field(lines[at], "text"), "Невозможно найти файл");
    EXPECT_EQ(json_field(lines[at], "caption"), "Error");
    EXPECT_EQ(json_field(lines[at], "answer"), cases[at].logged);
    EXPECT_EQ(lines[at].find("\"drawn\":true"), std::string::npos);
  }
}

class ScreenMessageBoxTest : public DialogTest {
 protected:
  ScreenMessageBoxTest() { device_.set_property("message_boxes", "screen"); }
  ~ScreenMessageBoxTest() override {
    // Still positive when a test ended before key_exit_code reaped the child; kill and wait so
    // that no process outlives the test.
    if (key_process_ > 0) {
      ::kill(key_process_, SIGKILL);
      ::waitpid(key_process_, nullptr, 0);
    }
  }

  // Starts `corv key NAME` without waiting: its request is answered by the box's loop.
  void start_key(const char* name) {
    std::string program = CORV_BUILD_DIR "/tools/corv-device";
    std::string verb = "key";
    std::string key = name;
    // argv needs writable char pointers, hence the local strings; the child gets its own copy, so
    // they may go once posix_spawn returns.
    char* argv[] = {program.data(), verb.data(), key.data(), nullptr};
    ASSERT_EQ(::posix_spawn(&key_process_, program.c_str(), nullptr, nullptr, argv, environ), 0);
  }

  // The key's release is still to be answered when the box has gone: keep serving it.
  int key_exit_code() {
    int status = 0;
    if (key_process_ <= 0) return -1;
    // WNOHANG gives 0 while the child runs, so pumping goes on between polls. A blocking wait
    // would stop this process from serving the request that the child is waiting on.
    bool ended =
        pump_until([&] { return ::waitpid(key_process_, &status, WNOHANG) == key_process_; });
    key_process_ = 0;
    // -1 stands for no child, a timeout or death by a signal, so it cannot be taken for an exit
    // code.
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t key_process_ = 0;
};

TEST_F(ScreenMessageBoxTest, BoxIsDrawnOverItsDisabledOwnerAndAnsweredByTheSoftKeys) {
  struct Case {
    const char* key;
    int answer;
    const char* logged;
  };
  const Case cases[] = {{"F1", IDOK, "OK"}, {"F2", IDCANCEL, "Cancel"}};
  HWND main = make_window(u"Corvane", WS_VISIBLE);
  for (const Case& row : cases) {
    // Starts as true so that the check below fails if the step never ran.
    bool owner_enabled = true;
    int icon = 0;
    int labels = 0;
    std::u16string caption;
    run_steps({[&] {
      HWND box = GetActiveWindow();
      ASSERT_NE(box, main);
      owner_enabled = IsWindowEnabled(main) != FALSE;
      WCHAR title[32] = {};
      GetWindowTextW(box, title, 32);
      caption = title;
      RECT rect{};
      GetWindowRect(box, &rect);
      // The counts read screen pixels, so the box must be painted and presented first.
      paint_now(box);
      icon = count_pixels(rect, ErrorRed);
      labels = count_pixels(MenuBarArea, LabelWhite);
      // Comes last, so that the box is measured before a key can close it.
      start_key(row.key);
    }});
    EXPECT_EQ(MessageBoxW(main, u"Время должно быть больше чем ноль", u"Error",
                          MB_OKCANCEL | MB_ICONERROR),
              row.answer)
        << row.key;
    EXPECT_EQ(key_exit_code(), 0);
    EXPECT_FALSE(owner_enabled);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(caption, u"Error");
    EXPECT_GT(icon, 100) << "the error icon";
    EXPECT_GT(labels, 20) << "the OK and Cancel keys";
  }
  std::vector<std::string> lines = log_lines("msgbox");
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t at = 0; at < std::size(cases); ++at) {
    EXPECT_EQ(json_field(lines[at], "answer"), cases[at].logged);
    EXPECT_NE(lines[at].find("\"drawn\":true"), std::string::npos) << lines[at];
  }
}

TEST_F(ScreenMessageBoxTest, EnterAnswersOkAndEscapeCancels) {
  const std::pair<WPARAM, int> cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
  for (const auto& [key, answer] : cases) {
    run_steps({[key = key] {
      display::key_event(key, true, false);
      display::key_event(key, false, false);
    }});
    EXPECT_EQ(MessageBoxW(nullptr, u"?", u"Corvane", MB_OKCANCEL), answer);
  }
}

}  // namespace
}  // namespace corv::testing
