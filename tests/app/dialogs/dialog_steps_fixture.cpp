#include "app/dialogs/dialog_steps_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "corv/datetime.h"
#include "display/screen.h"

namespace corv::testing {
namespace {

constexpr UINT WM_NEXT_STEP = WM_APP + 0x120;
constexpr WCHAR kScriptClass[] = u"DialogStepsScript";
constexpr int kMostPollsAfterSteps = 400;  // about two seconds

std::vector<DialogStep> Steps;
size_t NextStep = 0;
int PollsAfterSteps = 0;
bool LeftOpen = false;
// Each run's step messages carry its number: one left over from the run before must not
// start a second chain of steps in this one.
WPARAM RunNumber = 0;

LRESULT CALLBACK ScriptProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_NEXT_STEP) return DefWindowProcW(window, message, wparam, lparam);
  if (wparam != RunNumber) return 0;
  if (NextStep < Steps.size()) {
    if (Steps[NextStep]()) ++NextStep;
  } else if (OpenDialog() == nullptr) {
    return 0;
  } else if (++PollsAfterSteps > kMostPollsAfterSteps) {
    LeftOpen = true;
    PostMessageW(OpenDialog(), WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  Sleep(5);
  PostMessageW(window, WM_NEXT_STEP, RunNumber, 0);
  return 0;
}

}  // namespace

DialogSteps::~DialogSteps() {
  Steps.clear();
  if (script_ == nullptr) return;
  DestroyWindow(script_);
  UnregisterClassW(kScriptClass, nullptr);
}

INT_PTR DialogSteps::run(std::vector<DialogStep> steps, const std::function<INT_PTR()>& open) {
  if (script_ == nullptr) {
    WNDCLASSW script_class{};
    script_class.lpfnWndProc = ScriptProc;
    script_class.lpszClassName = kScriptClass;
    RegisterClassW(&script_class);
    script_ = CreateWindowExW(0, kScriptClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              nullptr);
  }
  Steps = std::move(steps);
  NextStep = 0;
  PollsAfterSteps = 0;
  LeftOpen = false;
  PostMessageW(script_, WM_NEXT_STEP, ++RunNumber, 0);
  INT_PTR result = open();
  EXPECT_EQ(NextStep, Steps.size()) << "the dialog ended before every step ran";
  EXPECT_FALSE(LeftOpen) << "the dialog was still open after the last step";
  return result;
}

HWND OpenDialog() { return FindWindowW(u"Dialog", nullptr); }

void Press(WPARAM key) {
  display::key_event(key, true, false);
  display::key_event(key, false, false);
}

DialogStep Key(WPARAM key) {
  return [key] {
    Press(key);
    return true;
  };
}

DialogStep Check(std::function<void()> check) {
  return [check = std::move(check)] {
    check();
    return true;
  };
}

void Touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

}  // namespace corv::testing
