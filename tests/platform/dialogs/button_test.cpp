// The BUTTON control in a dialog: taps, keys and the focus, check boxes and radio groups,
// and the dialog item calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>

#include "base/device.h"
#include "platform/dialogs/dialogs_fixture.h"

namespace corv::testing {
namespace {

// One WM_COMMAND as the dialog procedure received it: the low word of wparam is the control's id,
// the high word its notification code.
struct Click {
  WORD id;
  WORD code;
  HWND from;  // lParam
};

// Filters the shared message record instead of asking the dialog, so it also works after
// open_dialog has returned: DialogTest::dialog keeps the old handle. A test that clears seen
// halfway gets just the clicks after that point.
std::vector<Click> clicks() {
  std::vector<Click> found;
  for (const SeenMessage& message : WindowTest::seen) {
    // Lets any notification code through, which is why the tap test checks for BN_CLICKED itself.
    if (message.window != DialogTest::dialog || message.message != WM_COMMAND) continue;
    found.push_back(
        {LOWORD(message.wparam), HIWORD(message.wparam), reinterpret_cast<HWND>(message.lparam)});
  }
  return found;
}

std::vector<WORD> clicked_ids() {
  std::vector<WORD> ids;
  for (const Click& click : clicks()) ids.push_back(click.id);
  return ids;
}

HWND item(WORD id) { return GetDlgItem(DialogTest::dialog, id); }

TEST_F(DialogTest, TapsClickButtonsAndAutoButtonsChangeTheirCheck) {
  std::vector<UINT> checks;
  // Appends four states per call. The two calls below give eight entries: the first four show the
  // checks after the first round of taps, the last four after the second.
  auto record_checks = [&] {
    for (WORD id : {AutoCheckId, PlainCheckId, RadioOneId, RadioTwoId}) {
      checks.push_back(IsDlgButtonChecked(dialog, id));
    }
  };
  // The handles are stored while the dialog is open, because GetDlgItem cannot find the controls
  // once it has ended and the senders are compared after that.
  std::map<WORD, HWND> controls;
  run_steps({
      [&] {
        paint_now(dialog);
        for (WORD id : {PushId, AutoCheckId, PlainCheckId, RadioOneId, RadioTwoId}) {
          controls[id] = item(id);
        }
        for (WORD id : {PushId, AutoCheckId, PlainCheckId, RadioOneId}) tap(centre_of(item(id)));
      },
      [&] {
        record_checks();
        tap(centre_of(item(RadioTwoId)));
        tap(centre_of(item(DisabledPushId)));
        // The second tap on this box takes it from checked back to unchecked, the fifth entry in
        // checks.
        tap(centre_of(item(AutoCheckId)));
      },
      [&] {
        record_checks();
        EndDialog(dialog, IDOK);
      },
  });
  EXPECT_EQ(open_dialog(ControlsDialog), IDOK);
  // Auto check box ticks and unticks; the plain one notifies only; the radio group keeps one.
  EXPECT_EQ(checks, (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED,
                                       BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED}));
  // DisabledPushId was tapped as well but has no entry here: a disabled button must not send a
  // click.
  EXPECT_EQ(clicked_ids(), (std::vector<WORD>{PushId, AutoCheckId, PlainCheckId, RadioOneId,
                                              RadioTwoId, AutoCheckId}));
  for (const Click& click : clicks()) {
    EXPECT_EQ(click.code, BN_CLICKED);
    EXPECT_EQ(click.from, controls[click.id]) << click.id;
  }
}

// Each step reads the focus that the key posted by the step before has produced. Reading it in the
// same step would show the old focus, since a posted key waits in the queue.
TEST_F(DialogTest, KeysMoveTheFocusOverTabStopsAndPressButtons) {
  std::vector<WORD> focus;
  auto note_focus = [&] { focus.push_back(static_cast<WORD>(GetDlgCtrlID(GetFocus()))); };
  constexpr WPARAM KeyA = 0x41;
  HWND child = nullptr;
  run_steps({
      [&] {
        note_focus();  // WM_INITDIALOG answered TRUE: the first tab stop
        PostMessageW(dialog, WM_KEYDOWN, VK_TAB, 1);
      },
      [&] {
        note_focus();
        PostMessageW(dialog, WM_KEYDOWN, VK_DOWN, 1);
      },
      [&] {
        note_focus();
        PostMessageW(dialog, WM_KEYDOWN, VK_SPACE, 1);  // toggles the auto check box
        PostMessageW(dialog, WM_KEYDOWN, VK_UP, 1);
      },
      [&] {
        note_focus();
        PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 1);  // the focus push button
        SetFocus(item(RadioOneId));
        // The next tab stop skips the radio without WS_TABSTOP and the disabled button.
        PostMessageW(dialog, WM_KEYDOWN, VK_TAB, 1);
      },
      [&] {
        note_focus();
        child = GetFocus();
        // Drops the clicks from the earlier Space and Enter, so the final check sees just what the
        // last Enter pressed.
        seen.clear();
        // Not a push button: Enter goes to the default one; other keys to the focus.
        PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(dialog, WM_KEYDOWN, KeyA, 1);
      },
      [&] { EndDialog(dialog, IDOK); },
  });
  EXPECT_EQ(open_dialog(ControlsDialog), IDOK);
  // Start on PushId, Tab to DefaultPushId, Down to AutoCheckId, Up back to DefaultPushId, then Tab
  // from RadioOneId to RecorderChildId.
  EXPECT_EQ(focus, (std::vector<WORD>{PushId, DefaultPushId, AutoCheckId, DefaultPushId,
                                      RecorderChildId}));
  bool child_got_key = false;
  for (const SeenMessage& message : seen) {
    child_got_key |=
        message.window == child && message.message == WM_KEYDOWN && message.wparam == KeyA;
  }
  EXPECT_TRUE(child_got_key);
  EXPECT_EQ(clicked_ids(), (std::vector<WORD>{DefaultPushId}));
}

// Enter on a check box: the older flavour presses the default button, the soft-key
// flavour's action key ticks the check box itself.
TEST_F(DialogTest, SpaceAndEnterClickInOrder) {
  struct Flavour {
    const char* os_major;
    UINT checked;  // after Space and Enter
    std::vector<WORD> clicked;
  };
  // With "4", Space ticks the box and Enter presses DefaultPushId, so the tick stays. With "5",
  // Space ticks and Enter unticks, which gives two AutoCheckId clicks. Enter on the focused PushId
  // clicks it in both.
  const Flavour flavours[] = {
      {"4", BST_CHECKED, {AutoCheckId, DefaultPushId, PushId}},
      {"5", BST_UNCHECKED, {AutoCheckId, AutoCheckId, PushId}},
  };
  for (const Flavour& flavour : flavours) {
    device_.set_property("os_major", flavour.os_major);
    seen.clear();
    run_steps({
        [&] {
          SetFocus(item(AutoCheckId));
          PostMessageW(dialog, WM_KEYDOWN, VK_SPACE, 1);
          PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 1);
        },
        [&] {
          EXPECT_EQ(IsDlgButtonChecked(dialog, AutoCheckId), flavour.checked) << flavour.os_major;
          SetFocus(item(PushId));
          PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 1);
        },
        [&] { EndDialog(dialog, IDOK); },
    });
    open_dialog(ControlsDialog);
    EXPECT_EQ(clicked_ids(), flavour.clicked) << flavour.os_major;
  }
}

// All checks run inside WM_INITDIALOG, where the controls already exist, and EndDialog there
// closes the dialog without any script steps.
TEST_F(DialogTest, DialogItemCallsReadAndWriteTextsNumbersAndChecks) {
  struct Row {
    const char16_t* text;
    BOOL is_signed;
    BOOL translated;
    UINT value;
  };
  // The limits come in pairs: 4294967295 is UINT_MAX and converts, one more fails; -2147483648 is
  // INT_MIN and converts as signed, while 2147483648 is one above INT_MAX and fails. A failure
  // gives 0, so only the translated flag tells it from a real zero.
  const Row rows[] = {
      {u"42", FALSE, TRUE, 42},
      {u"  12 ", FALSE, TRUE, 12},
      {u"-7", TRUE, TRUE, static_cast<UINT>(-7)},
      {u"-7", FALSE, FALSE, 0},
      {u"12a", FALSE, FALSE, 0},
      {u"", FALSE, FALSE, 0},
      {u"4294967295", FALSE, TRUE, UINT_MAX},
      {u"4294967296", FALSE, FALSE, 0},
      {u"-2147483648", TRUE, TRUE, static_cast<UINT>(INT_MIN)},
      {u"2147483648", TRUE, FALSE, 0},
  };
  on_init = [&](HWND window) {
    for (const Row& row : rows) {
      SetDlgItemTextW(window, NumberId, row.text);
      // Neither TRUE nor FALSE, so a call that leaves the flag untouched fails the comparison.
      BOOL translated = -1;
      UINT value = GetDlgItemInt(window, NumberId, &translated, row.is_signed);
      EXPECT_EQ(translated, row.translated)
          << std::string(row.text, row.text + std::char_traits<char16_t>::length(row.text));
      EXPECT_EQ(value, row.value);
    }
    WCHAR text[16] = {};
    // The value travels as 4294967291; the TRUE argument has it written as a signed number.
    SetDlgItemInt(window, NumberId, static_cast<UINT>(-5), TRUE);
    GetDlgItemTextW(window, NumberId, text, 16);
    EXPECT_EQ(std::u16string(text), u"-5");
    SetDlgItemInt(window, NumberId, UINT_MAX, FALSE);
    GetDlgItemTextW(window, NumberId, text, 16);
    EXPECT_EQ(std::u16string(text), u"4294967295");

    CheckDlgButton(window, AutoCheckId, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(window, AutoCheckId), BST_CHECKED);
    // Checks the last argument's button and clears the others in the id range from RadioOneId to
    // RadioTwoId.
    CheckRadioButton(window, RadioOneId, RadioTwoId, RadioTwoId);
    EXPECT_EQ(IsDlgButtonChecked(window, RadioOneId), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(window, RadioTwoId), BST_CHECKED);
    EXPECT_EQ(GetDlgItem(window, 4242), nullptr);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(window, PushId)), PushId);
    EndDialog(window, IDOK);
  };
  open_dialog(ControlsDialog);
}

// A radio button's box is round, with a dot when it is the group's choice:
//   . # # # .      corners of the box's square stay the background,
//   # . . . #      the middle of its top edge is the frame,
//   # . @ . #      its centre is the dot only when checked.
TEST_F(DialogTest, RadioButtonsAreRoundWithADotOnTheChosenOne) {
  struct Box {
    RECT square;
    int corners_inked;  // dark pixels in the four corners of the box's square
    int top_middle_inked;
    int centre_inked;
  };
  Box boxes[2] = {};
  run_steps({[&] {
    CheckRadioButton(dialog, RadioOneId, RadioTwoId, RadioOneId);
    paint_now(dialog);
    WORD ids[] = {RadioOneId, RadioTwoId};
    for (int index = 0; index < 2; ++index) {
      RECT control{};
      GetWindowRect(item(ids[index]), &control);
      int side = std::min<int>(corv::scaled(13), control.bottom - control.top);
      int top = control.top + (control.bottom - control.top - side) / 2;
      RECT square{control.left, top, control.left + side, top + side};
      Box& box = boxes[index];
      box.square = square;
      auto inked = [](int x, int y) {
        return count_other_pixels(RECT{x, y, x + 1, y + 1}, RGB(255, 255, 255));
      };
      box.corners_inked = inked(square.left, square.top) + inked(square.right - 1, square.top) +
                          inked(square.left, square.bottom - 1) +
                          inked(square.right - 1, square.bottom - 1);
      int middle = (square.left + square.right) / 2;
      int centre = (square.top + square.bottom) / 2;
      box.top_middle_inked = inked(middle, square.top);
      box.centre_inked = inked(middle, centre);
    }
    EndDialog(dialog, IDOK);
  }});
  EXPECT_EQ(open_dialog(ControlsDialog), IDOK);
  for (int index = 0; index < 2; ++index) {
    SCOPED_TRACE(index == 0 ? "checked" : "unchecked");
    EXPECT_EQ(boxes[index].corners_inked, 0) << "the box is round";
    EXPECT_EQ(boxes[index].top_middle_inked, 1) << "its frame passes the top";
    EXPECT_EQ(boxes[index].centre_inked, index == 0 ? 1 : 0) << "the dot marks the choice";
  }
}

}  // namespace
}  // namespace corv::testing
