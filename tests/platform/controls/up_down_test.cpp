// The up-down control as the handheld's spinner: attached to the list box before it,
// stepped by Left and Right and by taps on its arrows, wrapping, asking its parent first,
// and expanded by Enter into a full-screen list of the list's entries.
#include <gtest/gtest.h>

#include "platform/controls/control_dialog.h"
#include "window/window_system.h"

namespace corv::testing {
namespace {

// Most tests hand open_controls a list of lambdas that run one after another while the dialog is
// up. Earlier lambdas act on the controls, the last reads the result and calls EndDialog. The
// controls are gone once open_controls returns, so whatever a step measures goes into locals
// declared before the call and is checked after it. A spinner's value is its list box's selection,
// so the tests read it from the list. The last test needs no dialog and drives an up-down with an
// edit buddy by messages alone.
constexpr int AlarmListId = 1034;
constexpr int AlarmSpinId = 1078;
constexpr int DaysId = 1082;
constexpr int DaysSpinId = 1083;
constexpr int CheckId = 1010;
// The cases clear single flags from this set with & ~ to show what one of them does, as with
// UDS_WRAP and UDS_HORZ.
constexpr DWORD Spinner = UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY |
                          UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE;
// Entry 0 is Sunday and entry 6 Saturday. selected_days asks for exactly seven entries, so the two
// must change together.
constexpr const char16_t* Days[] = {u"Воскр.",  u"Понед.",  u"Вторник", u"Среда",
                                    u"Четверг", u"Пятница", u"Суббота"};

// The alarm dialog's shape: the alarm number spinner, a check box, the weekday spinner.
std::vector<DialogItemTemplate> spinner_dialog(DWORD alarm_spin_style = Spinner) {
  // The order matters: UDS_AUTOBUDDY attaches an up-down to the control created just before it, so
  // each one must directly follow its own list. The up-downs are given no size here because they
  // place themselves beside that list.
  return {
      {WC_LISTBOX, u"", AlarmListId, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP, 2, 11, 93, 10},
      {UPDOWN_CLASS, u"", AlarmSpinId, alarm_spin_style, 0, 0, 0, 0},
      {WC_BUTTON, u"On", CheckId, BS_AUTOCHECKBOX | WS_TABSTOP, 2, 22, 74, 10},
      {WC_LISTBOX, u"", DaysId, LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT | WS_TABSTOP, 2, 90, 93, 10},
      {UPDOWN_CLASS, u"", DaysSpinId, (Spinner & ~UDS_HORZ) | UDS_NOSCROLL, 0, 0, 0, 0},
  };
}

// Leaves the alarm list on entry 0 and only Monday, entry 1, selected among the days. The expected
// values in the tests count from this state.
void fill_lists(HWND window) {
  HWND alarms = GetDlgItem(window, AlarmListId);
  // The texts run one ahead of the indices: entry 0 reads "1" and entry 9 reads "10".
  for (const char16_t* number : {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"})
    SendMessageW(alarms, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(number));
  SendMessageW(alarms, LB_SETCURSEL, 0, 0);
  HWND days = GetDlgItem(window, DaysId);
  for (const char16_t* day : Days)
    SendMessageW(days, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(day));
  // LB_SETSEL takes the flag first and the index second, so this selects entry 1. The days are a
  // multiple-selection list, where LB_SETCURSEL does not apply.
  SendMessageW(days, LB_SETSEL, TRUE, 1);
}

// Works only while the dialog is open, so call it from a step. It gives -1 (LB_ERR) when nothing
// is selected.
int selection(int id) {
  return static_cast<int>(SendMessageW(ControlDialogTest::item(id), LB_GETCURSEL, 0, 0));
}

// The indices come out in ascending order, so the result compares directly with an expected list
// such as {0, 6}.
std::vector<int> selected_days() {
  std::vector<int> found;
  for (int index = 0; index < 7; ++index) {
    // LB_GETSEL answers -1 on an error, which a plain test for non-zero would count as selected.
    if (SendMessageW(ControlDialogTest::item(DaysId), LB_GETSEL, index, 0) == 1)
      found.push_back(index);
  }
  return found;
}

// Keys on the focused alarm spinner: the entry it ends on and the notifications.
struct SpinCase {
  const char* what;
  DWORD style;
  int start;  // the selected entry before the keys
  std::vector<WPARAM> keys;
  bool refuse;  // the parent answers UDN_DELTAPOS with 1
  int selection;
  int changes;  // LBN_SELCHANGE
  // Counts the questions, whether or not the entry then moves, so it can exceed the changes.
  // Without UDS_WRAP, from entry 9, Right asks and stays at 9, then Left asks and goes to 8: two
  // questions, one change.
  int asked;    // UDN_DELTAPOS
};

TEST_F(ControlDialogTest, LeftAndRightStepTheSpinnerWrappingRound) {
  const SpinCase cases[] = {
      {"Right steps on", Spinner, 0, {VK_RIGHT, VK_RIGHT}, false, 2, 2, 2},
      {"Left from the first wraps to the last", Spinner, 0, {VK_LEFT}, false, 9, 1, 1},
      {"Right from the last wraps to the first", Spinner, 9, {VK_RIGHT}, false, 0, 1, 1},
      {"without UDS_WRAP the ends hold",
       Spinner & ~UDS_WRAP,
       9,
       {VK_RIGHT, VK_LEFT},
       false,
       8,
       1,
       2},
      {"the parent may refuse a step", Spinner, 3, {VK_RIGHT, VK_LEFT}, true, 3, 0, 2},
      {"Up and Down move the focus, not the entry", Spinner, 4, {VK_DOWN, VK_UP}, false, 4, 0, 0},
  };
  for (const SpinCase& row : cases) {
    // One fixture serves all the rows, so what the row before left here must go before this row is
    // counted.
    seen.clear();
    // Neither an index nor LB_ERR (-1), so a reading step that never ran cannot pass for a result.
    int ended_on = -2;
    std::vector<NMUPDOWN> asked;
    on_dialog_init = [&](HWND window) {
      fill_lists(window);
      // LB_SETCURSEL sends no LBN_SELCHANGE, so choosing the start entry does not add to the
      // expected changes.
      SendMessageW(GetDlgItem(window, AlarmListId), LB_SETCURSEL, row.start, 0);
    };
    on_notify = [&](NMHDR* header) {
      if (header->code != UDN_DELTAPOS) return;
      // Copied, because the structure belongs to the sender and is good only during the
      // notification.
      asked.push_back(*reinterpret_cast<NMUPDOWN*>(header));
      // A dialog procedure gives its real answer to a notification through DWL_MSGRESULT; 1
      // cancels the step. It is written on every question, 0 included, so that no earlier refusal
      // lingers.
      SetWindowLongW(DialogTest::dialog, DWL_MSGRESULT, row.refuse ? 1 : 0);
    };
    // The dialog passes DWL_MSGRESULT on only when its procedure returns TRUE; without this a
    // refusal would never reach the up-down.
    dialog_answers[WM_NOTIFY] = TRUE;
    // No SetFocus is needed: the alarm list is the first tab stop, so the dialog opens with the
    // focus on it.
    EXPECT_EQ(open_controls(spinner_dialog(row.style), {[&] { press_keys(row.keys); },
                                                        [&] {
                                                          ended_on = selection(AlarmListId);
                                                          EndDialog(dialog, IDOK);
                                                        }}),
              IDOK)
        << row.what;
    EXPECT_EQ(ended_on, row.selection) << row.what;
    EXPECT_EQ(notifications(AlarmListId, LBN_SELCHANGE), row.changes) << row.what;
    ASSERT_EQ(static_cast<int>(asked.size()), row.asked) << row.what;
    // The Up and Down row expects no question at all, so there may be no first element to look at.
    if (!asked.empty()) {
      // The question carries the position before the step and the bare direction, not the wrapped
      // target: Left from entry 0 asks with 0 and -1, though it ends on 9.
      EXPECT_EQ(asked[0].iPos, row.start) << row.what;
      EXPECT_EQ(asked[0].iDelta, row.keys[0] == VK_RIGHT ? 1 : -1) << row.what;
      EXPECT_EQ(asked[0].hdr.idFrom, static_cast<UINT_PTR>(AlarmSpinId)) << row.what;
    }
  }
}

TEST_F(ControlDialogTest, AttachesItselfBesideTheListBeforeIt) {
  RECT list{};
  RECT arrows{};
  RECT days_spin{};
  bool buddy_is_the_list = false;
  LRESULT position = 0;
  int right_arrow_dark = 0;
  int right_arrow_dark_unfocused = 0;
  on_dialog_init = fill_lists;
  EXPECT_EQ(open_controls(spinner_dialog(),
                          {[&] {
                             paint_now(dialog);
                             list = screen_rect(item(AlarmListId));
                             arrows = screen_rect(item(AlarmSpinId));
                             days_spin = screen_rect(item(DaysSpinId));
                             buddy_is_the_list =
                                 reinterpret_cast<HWND>(SendMessageW(
                                     item(AlarmSpinId), UDM_GETBUDDY, 0, 0)) == item(AlarmListId);
                             // Setting the position selects the list's entry, and reading it back
                             // gives that entry in the low word. The high word is 0 when the
                             // position is valid.
                             SendMessageW(item(AlarmSpinId), UDM_SETPOS, 0, 6);
                             position = SendMessageW(item(AlarmSpinId), UDM_GETPOS, 0, 0);
                             // UDS_HORZ puts the arrows side by side, so the right half holds the
                             // right arrow alone.
                             RECT right_half{(arrows.left + arrows.right) / 2, arrows.top,
                                             arrows.right, arrows.bottom};
                             right_arrow_dark = count_dark_grey(right_half);
                             // Moves the focus to the check box, so the next step sees the arrows
                             // unfocused. The focused count must be taken before this.
                             press(VK_DOWN);
                           },
                           [&] {
                             // Repaints first, or the count would be of the arrows as drawn while
                             // the list still had the focus.
                             paint_now(dialog);
                             RECT right_half{(arrows.left + arrows.right) / 2, arrows.top,
                                             arrows.right, arrows.bottom};
                             right_arrow_dark_unfocused = count_dark_grey(right_half);
                             EndDialog(dialog, IDOK);
                           }}),
            IDOK);
  EXPECT_TRUE(buddy_is_the_list) << "UDS_AUTOBUDDY takes the list made before it";
  EXPECT_EQ(arrows.left, list.right) << "the arrows sit at the list's right edge";
  EXPECT_EQ(arrows.top, list.top);
  EXPECT_EQ(arrows.bottom, list.bottom);
  EXPECT_GT(arrows.right - arrows.left, 10);
  EXPECT_EQ(days_spin.right - days_spin.left, 0) << "UDS_NOSCROLL shows no arrows";
  EXPECT_EQ(position, MAKELPARAM(6, 0)) << "the position is the list's entry";
  EXPECT_GT(right_arrow_dark, 3) << "black arrows beside the focused list";
  EXPECT_EQ(right_arrow_dark_unfocused, 0) << "grey ones when the focus is elsewhere";
}

TEST_F(ControlDialogTest, TapsOnTheArrowsStepAndFocusTheList) {
  int after_right = -1;
  int after_left = -1;
  on_dialog_init = fill_lists;
  EXPECT_EQ(open_controls(spinner_dialog(),
                          {[&] {
                             paint_now(dialog);
                             // Takes the focus away first, so that finding it on the list later
                             // proves the tap brought it there.
                             SetFocus(item(CheckId));
                             RECT arrows = screen_rect(item(AlarmSpinId));
                             // A rectangle's right edge lies just outside it, so the tap goes two
                             // pixels in to land on the right arrow.
                             tap(POINT{arrows.right - 2, (arrows.top + arrows.bottom) / 2});
                           },
                           [&] {
                             after_right = selection(AlarmListId);
                             EXPECT_EQ(GetFocus(), item(AlarmListId));
                             RECT arrows = screen_rect(item(AlarmSpinId));
                             // Two taps from entry 1: the first goes to 0, the second wraps to 9.
                             // With the tap on the right arrow that makes three changes.
                             tap(POINT{arrows.left + 1, (arrows.top + arrows.bottom) / 2});
                             tap(POINT{arrows.left + 1, (arrows.top + arrows.bottom) / 2});
                           },
                           [&] {
                             after_left = selection(AlarmListId);
                             EndDialog(dialog, IDOK);
                           }}),
            IDOK);
  EXPECT_EQ(after_right, 1);
  EXPECT_EQ(after_left, 9);
  EXPECT_EQ(notifications(AlarmListId, LBN_SELCHANGE), 3);
}

// The expanded list: keys and soft keys on a single and a multiple-selection spinner.
struct ExpandCase {
  const char* what;
  int list;                  // the focused spinner's list
  std::vector<WPARAM> keys;  // after Enter opened the expanded list
  int selection;             // the alarm list's after
  std::vector<int> days;     // the days selected after
  // Choosing the entry already selected tells nothing, so Up and Enter on the first entry expect
  // 0. The day rows expect 0 because only the alarm list is counted.
  int changes;               // LBN_SELCHANGE of the alarm list
};

TEST_F(ControlDialogTest, EnterExpandsTheSpinnerIntoAFullScreenList) {
  // Each row's last key closes the expanded list. In the single-selection list Enter chooses and
  // closes; in the days it only toggles a tick, so F1 must take them. The ticking row starts from
  // {1}: Enter ticks 0, Down and Enter untick 1, five Downs reach 6, Enter ticks it, and F1 leaves
  // {0, 6}.
  const ExpandCase cases[] = {
      {"Down twice and Enter choose", AlarmListId, {VK_DOWN, VK_DOWN, VK_RETURN}, 2, {1}, 1},
      {"the left soft key chooses too", AlarmListId, {VK_DOWN, VK_F1}, 1, {1}, 1},
      {"Back leaves the list as it was", AlarmListId, {VK_DOWN, VK_ESCAPE}, 0, {1}, 0},
      {"the right soft key too", AlarmListId, {VK_DOWN, VK_F2}, 0, {1}, 0},
      {"Up stops at the first entry", AlarmListId, {VK_UP, VK_RETURN}, 0, {1}, 0},
      {"Enter ticks days, the left soft key takes them",
       DaysId,
       {VK_RETURN, VK_DOWN, VK_RETURN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN,
        VK_F1},
       0,
       {0, 6},
       0},
      {"Back forgets the ticks", DaysId, {VK_RETURN, VK_DOWN, VK_RETURN, VK_ESCAPE}, 0, {1}, 0},
  };
  for (const ExpandCase& row : cases) {
    seen.clear();
    int alarm = -2;
    std::vector<int> days;
    std::u16string expanded_class;
    std::u16string expanded_title;
    bool dialog_active_after = false;
    on_dialog_init = fill_lists;
    EXPECT_EQ(open_controls(spinner_dialog(), {[&] {
                                                 SetFocus(item(row.list));
                                                 // The day spinner's caret starts on its first
                                                 // entry.
                                                 press(VK_RETURN);
                                               },
                                               [&] {
                                                 // While expanded, the list is the active window in
                                                 // place of the dialog. If no window is found the
                                                 // strings stay empty and the checks below fail
                                                 // instead of the test crashing.
                                                 window::Window* front =
                                                     window::find_window(GetActiveWindow());
                                                 if (front != nullptr) {
                                                   expanded_class = front->window_class->name;
                                                   expanded_title = front->title;
                                                 }
                                                 press_keys(row.keys);
                                               },
                                               [&] {
                                                 alarm = selection(AlarmListId);
                                                 days = selected_days();
                                                 // Closing the expanded list must hand activation
                                                 // back to the dialog, or later keys would go nowhere
                                                 // useful.
                                                 dialog_active_after = GetActiveWindow() == dialog;
                                                 EndDialog(dialog, IDOK);
                                               }}),
              IDOK)
        << row.what;
    EXPECT_EQ(expanded_class, u"ExpandedList") << row.what;
    EXPECT_EQ(expanded_title, u"Controls") << row.what << ": the dialog's title";
    EXPECT_EQ(alarm, row.selection) << row.what;
    EXPECT_EQ(days, row.days) << row.what;
    EXPECT_EQ(notifications(AlarmListId, LBN_SELCHANGE), row.changes) << row.what;
    EXPECT_TRUE(dialog_active_after) << row.what;
  }
}

// The expanded list on the screen: one line per entry, the cursor's highlighted; a tap on
// a line chooses it.
TEST_F(ControlDialogTest, TheExpandedListShowsEveryEntryAndATapChooses) {
  int highlighted_rows = 0;
  int ink_rows = 0;
  int chosen = -1;
  on_dialog_init = fill_lists;
  EXPECT_EQ(
      open_controls(spinner_dialog(),
                    {[&] { press(VK_RETURN); },
                     [&] {
                       paint_now(GetActiveWindow());
                       for (int y = ClientArea.top; y < ClientArea.bottom; ++y) {
                         RECT row{0, y, ScreenWidth, y + 1};
                         // Probes one pixel per row, near the left edge, so each row adds 0 or 1
                         // and the sum is the highlight's height, which is one line's height.
                         highlighted_rows += count_pixels(RECT{2, y, 3, y + 1}, RGB(16, 40, 96));
                         ink_rows += count_dark_grey(row) > 0 ? 1 : 0;
                       }
                       // Ten entries one under the other: the fifth line.
                       int line = highlighted_rows;
                       // The middle of the fifth line, given lines of equal height starting at the
                       // top of the client area: with 20-pixel lines, 80 + 10 = 90 pixels down.
                       tap(POINT{60, ClientArea.top + line * 4 + line / 2});
                     },
                     [&] {
                       chosen = selection(AlarmListId);
                       EndDialog(dialog, IDOK);
                     }}),
      IDOK);
  EXPECT_GT(highlighted_rows, 10) << "the first entry, the chosen one, is highlighted";
  EXPECT_GT(ink_rows, 5 * 8) << "the other entries' texts are drawn";
  EXPECT_EQ(chosen, 4) << "the tapped fifth entry is chosen";
  EXPECT_EQ(notifications(AlarmListId, LBN_SELCHANGE), 1);
}

// On the small screen the ten entries do not fit: the list scrolls to keep the cursor
// in view, and a tap on the shown line chooses the entry that is there.
TEST_F(ControlDialogTest, TheExpandedListScrollsToItsCursorOnASmallScreen) {
  // The size must be set before the dialog opens, so that the windows are laid out for it. The
  // steps below use plain numbers for this screen in place of ScreenWidth and ClientArea.
  device_.set_property("screen_width", "176");
  device_.set_property("screen_height", "220");
  int cursor_rows = 0;
  int cursor_top = -1;
  int chosen = -1;
  on_dialog_init = fill_lists;
  EXPECT_EQ(
      open_controls(
          spinner_dialog(),
          {[&] { press(VK_RETURN); }, [&] { press_keys(std::vector<WPARAM>(9, VK_DOWN)); },
           [&] {
             paint_now(GetActiveWindow());
             for (int y = 0; y < 220; ++y) {
               // Only rows 26 to 193 count, so the same colour above or below the list is not
               // taken for the cursor. Those 168 rows cannot hold ten lines of 17 pixels or more.
               if (count_pixels(RECT{2, y, 3, y + 1}, RGB(16, 40, 96)) == 0 || y < 26 || y >= 194)
                 continue;
               if (cursor_top < 0) cursor_top = y;
               ++cursor_rows;
             }
             // The middle of the highlight as found on the screen: a top at 170 and 20 rows give
             // 180. The tap has to be matched to an entry through the scroll position, or it would
             // choose an earlier one.
             tap(POINT{60, cursor_top + cursor_rows / 2});
           },
           [&] {
             chosen = selection(AlarmListId);
             EndDialog(dialog, IDOK);
           }}),
      IDOK);
  EXPECT_GT(cursor_rows, 10) << "the cursor's line, the tenth, is shown";
  EXPECT_EQ(chosen, 9);
}

}  // namespace
}  // namespace corv::testing

namespace corv::testing {
namespace {

// An up-down with an edit buddy keeps its own position in its range and writes it into
// the edit (UDS_SETBUDDYINT); the range and buddy messages answer as documented.
TEST_F(ControlDialogTest, AnEditBuddyShowsThePositionAsANumber) {
  HWND parent = make_window(u"Parent");
  // The order of creation is part of the test: the up-down attaches itself to the second edit, the
  // latest one, and is then moved to this first one.
  HWND edit = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, parent, nullptr,
                              nullptr, nullptr);
  HWND other = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE, 0, 30, 60, 20, parent,
                               nullptr, nullptr, nullptr);
  HWND arrows =
      CreateWindowExW(0, UPDOWN_CLASS, u"",
                      WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_WRAP | UDS_AUTOBUDDY | UDS_HORZ,
                      0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(arrows, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(arrows, UDM_GETBUDDY, 0, 0)), other)
      << "the control made just before it";
  EXPECT_EQ(
      reinterpret_cast<HWND>(SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0)),
      other)
      << "UDM_SETBUDDY answers the old buddy";
  // UDM_GETRANGE packs the upper limit in the low word and the lower in the high word, so this
  // means lower 100 and upper 0.
  EXPECT_EQ(SendMessageW(arrows, UDM_GETRANGE, 0, 0), MAKELPARAM(0, 100))
      << "the platform's first range runs from 100 down to 0";
  // Unlike UDM_SETRANGE, this takes the lower limit first and the upper second, each in a
  // parameter of its own.
  SendMessageW(arrows, UDM_SETRANGE32, 0, 23);
  int lower = -1;
  int upper = -1;
  SendMessageW(arrows, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
               reinterpret_cast<LPARAM>(&upper));
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 23);

  // One step of a running sequence: a step with -1 goes on from the position the step before left,
  // so the rows cannot be reordered freely.
  struct Step {
    LPARAM set;  // UDM_SETPOS first, or -1
    WPARAM key;  // then this key at the arrows
    const char16_t* text;
    LRESULT position;
  };
  // In the range 0 to 23, Right from 23 wraps to 0 and Left from there wraps back to 23. Setting
  // 40 does not wrap but is held at the upper limit, 23.
  const Step steps[] = {
      {5, 0, u"5", MAKELPARAM(5, 0)},         {-1, VK_RIGHT, u"6", MAKELPARAM(6, 0)},
      {23, VK_RIGHT, u"0", MAKELPARAM(0, 0)}, {-1, VK_LEFT, u"23", MAKELPARAM(23, 0)},
      {40, 0, u"23", MAKELPARAM(23, 0)},
  };
  for (const Step& step : steps) {
    if (step.set >= 0) SendMessageW(arrows, UDM_SETPOS, 0, MAKELPARAM(step.set, 0));
    // Sent straight to the up-down, so the step depends neither on the focus nor on UDS_ARROWKEYS,
    // which this control lacks.
    if (step.key != 0) SendMessageW(arrows, WM_KEYDOWN, step.key, 0);
    EXPECT_EQ(text_of(edit), step.text) << step.set << " " << step.key;
    EXPECT_EQ(SendMessageW(arrows, UDM_GETPOS, 0, 0), step.position) << step.set;
  }
  // Upper limit 10 in the low word, lower limit 1 in the high word.
  SendMessageW(arrows, UDM_SETRANGE, 0, MAKELPARAM(10, 1));
  EXPECT_EQ(SendMessageW(arrows, UDM_GETRANGE, 0, 0), MAKELPARAM(10, 1));
  // Takes both edits and the up-down with it, as they are its children.
  DestroyWindow(parent);
}

}  // namespace
}  // namespace corv::testing
