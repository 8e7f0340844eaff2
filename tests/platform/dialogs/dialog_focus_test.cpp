// Where the keyboard focus is once a dialog shows: the settings dialogs focus the dialog
// itself in WM_INITDIALOG, and the keys must still reach a control.
#include <gtest/gtest.h>

#include "platform/dialogs/dialogs_fixture.h"

namespace corv::testing {
namespace {

struct FocusCase {
  const char* what;
  INT_PTR init_answer;
  int focus_in_init;  // 0: none; -1: the dialog itself; else a control's id
  int focus;          // the focus control's id once the dialog shows
};

TEST_F(DialogTest, AShownDialogAlwaysHasAFocusControl) {
  const FocusCase cases[] = {
      {"TRUE focuses the first tab stop", TRUE, 0, PushId},
      {"focusing the dialog hands the focus to its first tab stop", FALSE, -1, PushId},
      {"a control the procedure focused keeps it", FALSE, AutoCheckId, AutoCheckId},
      {"no focus at all: the first tab stop once it is active", FALSE, 0, PushId},
  };
  for (const FocusCase& row : cases) {
    init_answer = row.init_answer;
    on_init = [&](HWND window) {
      if (row.focus_in_init == -1) SetFocus(window);
      if (row.focus_in_init > 0) SetFocus(GetDlgItem(window, row.focus_in_init));
    };
    int focus = 0;
    run_steps({[&] {
      focus = GetDlgCtrlID(GetFocus());
      EndDialog(dialog, IDOK);
    }});
    EXPECT_EQ(open_dialog(ControlsDialog), IDOK) << row.what;
    EXPECT_EQ(focus, row.focus) << row.what;
  }
}

}  // namespace
}  // namespace corv::testing
