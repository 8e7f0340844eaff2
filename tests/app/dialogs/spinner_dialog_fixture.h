// The dialogs on a TimeSpinner, opened through the main window's commands on the ringing
// fixture's headless device, with steps that run inside them: what their fields show,
// clicks on their buttons, and the message boxes they wrote to the log.
#pragma once

#include <string>
#include <vector>

#include "app/shell/ring_fixture.h"
#include "corv/window.h"

namespace corv::testing {

class SpinnerDialogTest : public RingTest {
 protected:
  // Runs the main window's command with the steps inside the dialog it opens.
  void run_command(UINT command, std::vector<std::function<bool()>> script);
};

// "H:TM" as the three fields of the open dialog show it.
std::string spinner_shown();
// A click on a button or check box of the open dialog, as the user's tap makes it.
void click(int id);
// A command or a control's notification to the open dialog.
void command(int id, WORD code = 0);
// The texts of the message boxes shown so far.
std::vector<std::string> message_texts();

}  // namespace corv::testing
