// The main window with the ringing dialogs: a headless screen, the clock pinned, the
// built-in sounds in an install folder, no notification daemon (the registrations are read
// from the store), and steps that run inside the ringing dialog's modal loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/shell/clock_fixture.h"
#include "corv/window.h"

namespace corv::testing {

// The pinned clock of the ringing tests: Tuesday 22 December 2026.
constexpr const char* RingNow = "2026-12-22T07:00:42.000";
// The install folder's device path; the built-in sounds are in its "sounds".
constexpr const char16_t* RingInstallDir = u"\\Program Files\\Corvane";

class RingTest : public ClockWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the steps one after another from posted messages, so that they run inside the
  // dialog that is open by then. A step that answers false is tried again a little later.
  void run_steps(std::vector<std::function<bool()>> steps);
  // Alarm 3 (index 2): on every day at 06:30, the built-in sound at volume step 5.
  static void set_up_alarm_three();
  std::filesystem::path host_path(const std::u16string& device_path) const;

  HWND script_window_ = nullptr;

 public:
  // The open dialog of this process, or null.
  static HWND open_dialog();
  // A press and release of a key, as the screen delivers it to the active window.
  static void press(WPARAM key);
  // The start time of the pending notification with these arguments, "" when none.
  static std::string pending_start(const std::u16string& arguments);
  // The device path of a built-in sound.
  static std::u16string built_in(const std::u16string& name);
  // Every line of the device log, in order.
  static std::vector<std::string> all_log_lines();
  // The paths of the sounds opened, in order.
  static std::vector<std::string> opened_sounds();
  // The steps of run_steps and the next one to run.
  static std::vector<std::function<bool()>> steps;
  static size_t next_step;
};

}  // namespace corv::testing
