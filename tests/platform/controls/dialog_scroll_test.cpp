// Full-screen dialogs taller than the screen (WS_VSCROLL): the focus control is scrolled
// into view as Up and Down move it, taps land on the controls where they are shown, and a
// bar at the right edge shows the place.
#include <gtest/gtest.h>

#include "platform/controls/control_dialog.h"

namespace corv::testing {
namespace {

// Ids run on from here without gaps, 1100 to 1107 for eight boxes, so the tests turn an index into
// an id by adding it. The label's 1099 stays outside that range.
constexpr int FirstId = 1100;
constexpr int ControlCount = 8;
constexpr COLORREF Thumb = RGB(96, 96, 96);

// A label, then check boxes every 25 dialog units down a dialog 203 units high, as tall
// as the alarm dialog.
constexpr int LabelId = 1099;
// The last box starts at 12 + 25 * 7 = 187 and ends at 197, inside the 203 units open_tall passes.
// A change to the spacing or the count has to keep that fit. The casts are needed because a braced
// list refuses to narrow an int.
std::vector<DialogItemTemplate> tall_items() {
  std::vector<DialogItemTemplate> items = {{WC_STATIC, u"Сигнал:", LabelId, SS_LEFT, 2, 1, 80, 10}};
  for (int index = 0; index < ControlCount; ++index) {
    items.push_back({WC_BUTTON, u"Сигнал", static_cast<WORD>(FirstId + index),
                     BS_AUTOCHECKBOX | WS_TABSTOP, 2, static_cast<short>(12 + 25 * index), 80, 10});
  }
  return items;
}

struct Seen {
  int focus;
  RECT rect;  // the focus control on the screen
};

class TallDialogTest : public ControlDialogTest {
 protected:
  // The steps hold references to the calling test's locals, so those must be declared before the
  // call and are read once it has returned.
  INT_PTR open_tall(DWORD style, std::vector<std::function<void()>> steps) {
    return open_controls(tall_items(), std::move(steps), 203, style);
  }

  // Id and rectangle are taken together, since a later scroll moves the control and would leave
  // the pair out of step.
  static Seen focus_now() {
    RECT rect{};
    GetWindowRect(GetFocus(), &rect);
    return Seen{GetDlgCtrlID(GetFocus()), rect};
  }
};

constexpr DWORD Scrolling = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | DS_SETFONT;

TEST_F(TallDialogTest, DownAndUpScrollTheFocusControlIntoView) {
  std::vector<Seen> walk;
  RECT first_at_start{};
  RECT first_at_end{};
  RECT first_back{};
  int thumb_at_top = 0;
  int thumb_low_at_top = 0;
  int thumb_at_bottom = 0;
  // Two strips of 4 x 30 pixels at the ends of the right edge. Counting the thumb's colour in both
  // tells where the thumb is without knowing its exact length.
  RECT bar_top{ScreenWidth - 4, ClientArea.top, ScreenWidth, ClientArea.top + 30};
  RECT bar_bottom{ScreenWidth - 4, ClientArea.bottom - 30, ScreenWidth, ClientArea.bottom};
  std::vector<std::function<void()>> steps = {[&] {
    paint_now(dialog);
    GetWindowRect(GetDlgItem(dialog, LabelId), &first_at_start);
    thumb_at_top = count_pixels(bar_top, Thumb);
    thumb_low_at_top = count_pixels(bar_bottom, Thumb);
    walk.push_back(focus_now());
    press(VK_DOWN);
  }};
  // The effect of a key is read in the step after it. The first step notes control 0, these seven
  // note controls 1 to 7, and the size test stops the last one from pressing Down again, so the
  // focus rests on 1107 when the bottom is measured.
  for (int step = 1; step < ControlCount; ++step) {
    steps.push_back([&] {
      walk.push_back(focus_now());
      if (walk.size() < ControlCount) press(VK_DOWN);
    });
  }
  steps.push_back([&] {
    paint_now(dialog);
    thumb_at_bottom = count_pixels(bar_bottom, Thumb);
    GetWindowRect(GetDlgItem(dialog, LabelId), &first_at_end);
    // Seven Ups undo the seven Downs, from 1107 back to 1100. The label's place is then read in
    // the next step.
    for (int step = 1; step < ControlCount; ++step) press(VK_UP);
  });
  steps.push_back([&] {
    GetWindowRect(GetDlgItem(dialog, LabelId), &first_back);
    EndDialog(dialog, IDOK);
  });
  EXPECT_EQ(open_tall(Scrolling, steps), IDOK);

  // Without this check a walk cut short would pass, because the loop below goes by the number of
  // entries noted.
  ASSERT_EQ(walk.size(), static_cast<size_t>(ControlCount));
  for (size_t index = 0; index < walk.size(); ++index) {
    EXPECT_EQ(walk[index].focus, FirstId + static_cast<int>(index));
    EXPECT_GE(walk[index].rect.top, ClientArea.top) << "control " << index << " shows whole";
    EXPECT_LE(walk[index].rect.bottom, ClientArea.bottom) << "control " << index;
  }
  EXPECT_LT(first_at_end.top, first_at_start.top) << "the controls moved up";
  EXPECT_EQ(first_back.top, first_at_start.top)
      << "and back down with Up: the first tab stop shows the label above it";
  EXPECT_GT(thumb_at_top, 20) << "the bar's thumb at the top";
  // With the dialog at the top, a thumb filling the whole bar would show in the lower strip too.
  EXPECT_EQ(thumb_low_at_top, 0) << "the thumb is shorter than the bar";
  EXPECT_GT(thumb_at_bottom, 20) << "and at the bottom once scrolled";
}

TEST_F(TallDialogTest, TapsLandOnTheScrolledControls) {
  const int last = FirstId + ControlCount - 1;
  UINT last_checked = BST_UNCHECKED;
  UINT other_checked = BST_UNCHECKED;
  std::vector<std::function<void()>> steps;
  for (int step = 1; step < ControlCount; ++step) steps.push_back([] { press(VK_DOWN); });
  steps.push_back([&] {
    paint_now(dialog);
    // The centre is computed inside the step, after the Downs, so it is the place the last box has
    // been scrolled to and not the one it was created at.
    tap(centre_of(GetDlgItem(dialog, last)));
  });
  steps.push_back([&] {
    last_checked = IsDlgButtonChecked(dialog, last);
    // BST_UNCHECKED is 0, so the OR of the seven other boxes stays 0 just when none of them is
    // ticked.
    for (int id = FirstId; id < last; ++id) other_checked |= IsDlgButtonChecked(dialog, id);
    EndDialog(dialog, IDOK);
  });
  EXPECT_EQ(open_tall(Scrolling, steps), IDOK);
  EXPECT_EQ(last_checked, BST_CHECKED) << "the tap ticked the control shown under it";
  EXPECT_EQ(other_checked, BST_UNCHECKED);
}

TEST_F(TallDialogTest, WithoutAScrollBarNothingMoves) {
  RECT first_at_start{};
  RECT first_at_end{};
  std::vector<std::function<void()>> steps = {
      [&] { GetWindowRect(GetDlgItem(dialog, FirstId), &first_at_start); }};
  for (int step = 1; step < ControlCount; ++step) steps.push_back([] { press(VK_DOWN); });
  steps.push_back([&] {
    GetWindowRect(GetDlgItem(dialog, FirstId), &first_at_end);
    // The focus still travels the seven controls down, which shows that the keys worked and that
    // the unmoved rectangle is not due to lost key presses.
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), FirstId + ControlCount - 1);
    EndDialog(dialog, IDOK);
  });
  // Everything but WS_VSCROLL stays as in the scrolling tests, so a difference in behaviour comes
  // from that one bit.
  EXPECT_EQ(open_tall(Scrolling & ~WS_VSCROLL, steps), IDOK);
  EXPECT_EQ(first_at_end.top, first_at_start.top);
}

}  // namespace
}  // namespace corv::testing
