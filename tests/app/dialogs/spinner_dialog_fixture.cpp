/*
 * Hands the steps over and then sends the main window's command, so that they act on the dialog
 * while it is open. The free helpers look the open dialog up again on each call and hold no handle
 * between steps.
 */
#include "app/dialogs/spinner_dialog_fixture.h"

#include "app/resources/time_spinner_ids.h"
#include "app/shell/main_commands.h"
#include "app/shell/program_state.h"
#include "base/unicode.h"
#include "corv/controls.h"
#include "support/device_log_reader.h"

namespace corv::testing {

void SpinnerDialogTest::run_command(UINT command, std::vector<std::function<bool()>> script) {
  run_steps(std::move(script));
  // A failed assertion leaves only this helper; the calling test still goes on to its own checks.
  ASSERT_TRUE(RunMainCommand(MainWindow, command));
}

std::string spinner_shown() {
  auto field = [](int id) {
    WCHAR text[16] = {};
    GetDlgItemTextW(RingTest::open_dialog(), id, text, 16);
    return to_utf8(text);
  };
  return field(SpinnerHoursFieldId) + ":" + field(SpinnerTensFieldId) +
         field(SpinnerMinutesFieldId);
}

void click(int id) { SendDlgItemMessageW(RingTest::open_dialog(), id, BM_CLICK, 0, 0); }

void command(int id, WORD code) {
  HWND dialog = RingTest::open_dialog();
  // The control's handle goes in lParam, as a real control notification carries it.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::vector<std::string> message_texts() {
  std::vector<std::string> texts;
  for (const std::string& line : log_lines("msgbox")) texts.push_back(json_field(line, "text"));
  return texts;
}

}  // namespace corv::testing
