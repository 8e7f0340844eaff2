// A throw-away device driven through its screen as a user would: the device command's keys
// and taps, and the windows and dialogs of the main program as its device log tells them.
#pragma once

#include <initializer_list>
#include <string>

#include "e2e/e2e_fixture.h"

namespace corv::testing {

class OnScreenTest : public EndToEndTest {
 protected:
  // Waits until the main program's window is shown and in front, where the device
  // command's keys and taps go: the window can be found a moment before it is shown.
  void wait_for_main_window_in_front();
  // A key of the device command (F1, F2: soft keys; Escape: Back), pressed and released.
  void key(const char* name);
  void keys(std::initializer_list<const char*> names);
  // A tap at device pixels.
  void tap(int x, int y);
  // How many windows of the class the main program has shown.
  size_t windows_shown(const std::string& window_class);
  // Waits until one more window of the class has shown than before.
  void wait_for_window(const std::string& window_class, size_t shown_before);
  // How many dialogs of the template the main program has ended.
  size_t dialog_ends(int template_id);
  // Waits for the next end of a dialog of the template after the ended_before ends that
  // came first; its result, -100 when none came.
  int wait_for_dialog_end(int template_id, size_t ended_before = 0,
                          std::chrono::seconds timeout = std::chrono::seconds(15));
};

}  // namespace corv::testing
