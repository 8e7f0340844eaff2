// Controls on a small full-screen dialog built from a template in the test's own memory,
// with the soft keys of bar 313 and the Back key handed on to the focus control, as the
// program's settings dialogs do. Keys take the user's road (the screen's key input), and
// typed text arrives at the active window as WM_CHAR.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corv/controls.h"
#include "corv/resources.h"
#include "corv/shell_ui.h"
#include "display/screen.h"
#include "platform/dialogs/dialogs_fixture.h"

namespace corv::testing {

class ControlDialogTest : public DialogTest {
 protected:
  ControlDialogTest() {
    on_init = [](HWND window) {
      SHINITDLGINFO full_screen{SHIDIM_FLAGS, window, SHIDIF_SIZEDLGFULLSCREEN};
      SHInitDialog(&full_screen);
      SHMENUBARINFO bar{};
      bar.cbSize = sizeof bar;
      bar.hwndParent = window;
      bar.nToolBarId = 313;
      SHCreateMenuBar(&bar);
      if (on_dialog_init) on_dialog_init(window);
    };
    on_message = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
      if (window != DialogTest::dialog) return;
      if (message == WM_HOTKEY && HIWORD(static_cast<uintptr_t>(lparam)) == VK_ESCAPE)
        SHSendBackToFocusWindow(message, wparam, lparam);
      if (message == WM_NOTIFY && on_notify) on_notify(reinterpret_cast<NMHDR*>(lparam));
    };
  }
  ~ControlDialogTest() override {
    on_dialog_init = nullptr;
    on_notify = nullptr;
  }

  // Opens a dialog of the controls (100 dialog units wide) and runs the steps inside it;
  // the last step should end it.
  INT_PTR open_controls(const std::vector<DialogItemTemplate>& items,
                        std::vector<std::function<void()>> steps, short height = 120,
                        DWORD style = WS_POPUP | WS_CAPTION | DS_SETFONT) {
    items_ = items;
    dialog_template_ = DialogTemplate{900,
                                      style,
                                      u"Controls",
                                      u"System",
                                      8,
                                      0,
                                      0,
                                      100,
                                      height,
                                      items_.data(),
                                      static_cast<int>(items_.size()),
                                      0};
    run_steps(std::move(steps));
    return DialogBoxIndirectParamW(nullptr, &dialog_template_, nullptr, RecordingDialog, 0);
  }

 public:
  static void press(WPARAM key) {
    display::key_event(key, true, false);
    display::key_event(key, false, false);
  }
  static void press_keys(const std::vector<WPARAM>& keys) {
    for (WPARAM key : keys) press(key);
  }
  // Text as typed: WM_CHAR to the active window (the dialog), which hands it on.
  static void type(const std::u16string& text) {
    for (char16_t character : text) PostMessageW(GetActiveWindow(), WM_CHAR, character, 1);
  }
  static HWND item(int id) { return GetDlgItem(DialogTest::dialog, id); }
  static std::u16string text_of(HWND window) {
    int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
  }
  // How many WM_COMMAND notifications of a code the dialog got from a control.
  static int notifications(int id, WORD code) {
    int count = 0;
    for (const SeenMessage& message : WindowTest::seen) {
      count += message.window == DialogTest::dialog && message.message == WM_COMMAND &&
                       LOWORD(message.wparam) == id && HIWORD(message.wparam) == code
                   ? 1
                   : 0;
    }
    return count;
  }
  static RECT screen_rect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
  }

  static inline std::function<void(HWND)> on_dialog_init;
  static inline std::function<void(NMHDR*)> on_notify;

 private:
  std::vector<DialogItemTemplate> items_;
  DialogTemplate dialog_template_{};
};

}  // namespace corv::testing
