// Steps that run inside a modal dialog of the main program while it is open on the headless
// screen: each step is a function called from the dialog's own message loop, and one that
// answers false is tried again a little later (to wait for something to show).
//
//   DialogSteps steps;
//   INT_PTR result = steps.run({[] { return IsWindowVisible(OpenDialog()); }, Key(VK_F1)},
//                              [] { return OpenSoundChooser(nullptr); });
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "corv/window.h"

namespace corv::testing {

using DialogStep = std::function<bool()>;

class DialogSteps {
 public:
  DialogSteps() = default;
  DialogSteps(const DialogSteps&) = delete;
  DialogSteps& operator=(const DialogSteps&) = delete;
  ~DialogSteps();

  // Calls open, which runs a dialog modally, with the steps posted to run inside it, and
  // gives open's result. A dialog still open after the last step is cancelled after about
  // two seconds, so that a test whose keys did not end it fails instead of waiting for
  // ever; that, and a dialog that ended before every step ran, fail the test.
  INT_PTR run(std::vector<DialogStep> steps, const std::function<INT_PTR()>& open);

 private:
  HWND script_ = nullptr;  // hidden: it never becomes active, so the keys go to the dialog
};

// The open dialog of the process, or null.
HWND OpenDialog();

// A key pressed and released on the device's keyboard, as a step.
void Press(WPARAM key);
DialogStep Key(WPARAM key);
// A step that only looks.
DialogStep Check(std::function<void()> check);

// A small file at path, with the folders above it (a test device's music, say).
void Touch(const std::filesystem::path& path);

}  // namespace corv::testing
