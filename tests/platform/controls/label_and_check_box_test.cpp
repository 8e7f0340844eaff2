// Labels and check boxes as the settings dialogs use them: a framed label, a multi-line
// check box that the action key, Space and taps tick, and where the focus shows.
#include <gtest/gtest.h>

#include "platform/controls/control_dialog.h"

namespace corv::testing {
namespace {

constexpr int FieldId = 1007;
constexpr int PlainLabelId = 1088;
constexpr int SystemVolumeId = 1028;
constexpr int OnId = 1010;
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Focus = RGB(16, 40, 96);

// OnId comes first among the items with WS_TABSTOP and so has the focus on opening, which the
// drawing test relies on. The volume box is 18 units high against 10 for the other, leaving room
// for a second line.
std::vector<DialogItemTemplate> settings_items() {
  return {
      {WC_STATIC, u"12", FieldId, SS_CENTER | WS_BORDER, 26, 2, 20, 16},
      {WC_STATIC, u"Сигнал:", PlainLabelId, SS_LEFT, 50, 2, 45, 10},
      {WC_BUTTON, u"Сигнал Включён", OnId, BS_AUTOCHECKBOX | WS_TABSTOP, 2, 22, 74, 10},
      {WC_BUTTON, u"Использовать Системную громкость", SystemVolumeId,
       BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 2, 37, 88, 18},
  };
}

TEST_F(ControlDialogTest, AFramedLabelAndAMultiLineCheckBoxDrawAsTheyShould) {
  RECT field{};
  RECT label{};
  int field_frame = 0;
  int label_frame = 0;
  int check_bands = 0;
  int focus_on_first = 0;
  int focus_on_second = 0;
  // Rows of a rectangle holding dark text, in bands separated by blank rows.
  auto ink_bands = [](const RECT& rect, int left) {
    // A band is counted where ink follows a blank row, so rows of ink, ink, blank, ink make two.
    // This counts lines of text without knowing the font's height.
    int bands = 0;
    bool in_band = false;
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
      bool ink = count_dark_grey(RECT{left, y, rect.right - 1, y + 1}) > 0;
      if (ink && !in_band) ++bands;
      in_band = ink;
    }
    return bands;
  };
  EXPECT_EQ(
      open_controls(settings_items(), {[&] {
                      paint_now(dialog);
                      field = screen_rect(item(FieldId));
                      label = screen_rect(item(PlainLabelId));
                      // Adds up the four edges one pixel deep. The corners belong to two edges
                      // each and are counted twice.
                      auto frame = [](const RECT& r) {
                        return count_pixels(RECT{r.left, r.top, r.right, r.top + 1}, Black) +
                               count_pixels(RECT{r.left, r.bottom - 1, r.right, r.bottom}, Black) +
                               count_pixels(RECT{r.left, r.top, r.left + 1, r.bottom}, Black) +
                               count_pixels(RECT{r.right - 1, r.top, r.right, r.bottom}, Black);
                      };
                      field_frame = frame(field);
                      label_frame = frame(label);
                      RECT check = screen_rect(item(SystemVolumeId));
                      // The text starts right of the box: bands of its lines only.
                      check_bands = ink_bands(check, check.left + 20);
                      // Nothing has moved the focus since the dialog opened, so the first check
                      // box should have the frame and the second none.
                      focus_on_first = count_pixels(screen_rect(item(OnId)), Focus);
                      focus_on_second = count_pixels(check, Focus);
                      EndDialog(dialog, IDOK);
                    }}),
      IDOK);
  // The number of different pixels in the frame: a 10 x 6 rectangle has 20 + 12 - 4 = 28. The
  // count above gives 32 for it because of the doubled corners, hence the comparison with at
  // least.
  int perimeter = 2 * (field.right - field.left) + 2 * (field.bottom - field.top) - 4;
  EXPECT_GE(field_frame, perimeter) << "WS_BORDER frames the field";
  // The label's own letters may touch its edges, so a few black pixels are allowed instead of
  // demanding zero.
  EXPECT_LT(label_frame, (label.right - label.left) / 2) << "a plain label has no frame";
  EXPECT_EQ(check_bands, 2) << "BS_MULTILINE breaks the long text into two lines";
  EXPECT_GT(focus_on_first, 20) << "the focused check box shows its focus frame";
  EXPECT_EQ(focus_on_second, 0) << "the other one none";
}

// The keys and taps that tick a check box; Enter is the soft-key flavour's action key.
struct Tick {
  const char* what;
  const char* os_major;
  std::function<void()> act;
  UINT checked;
  int commands_ok;  // WM_COMMAND IDOK the dialog got (Enter pressing the default)
};

// Each row opens the dialog anew, acts on the multi-line box in the first step and reads its state
// in the second.
TEST_F(ControlDialogTest, TheActionKeySpaceAndTapsTickACheckBox) {
  // The same key has two outcomes: with os_major 5 Enter ticks the box and no IDOK command comes,
  // with 4 the box stays clear and one IDOK command is counted.
  const Tick cases[] = {
      {"Enter on the soft-key flavour", "5", [] { press(VK_RETURN); }, BST_CHECKED, 0},
      {"Enter on the older flavour presses OK", "4", [] { press(VK_RETURN); }, BST_UNCHECKED, 1},
      {"Space", "5", [] { press(VK_SPACE); }, BST_CHECKED, 0},
      {"a tap on its text", "5",
       [] {
         RECT rect = screen_rect(item(SystemVolumeId));
         // Ten pixels in from the right edge is far from the box itself, so this shows that the
         // text takes taps too.
         tap(POINT{rect.right - 10, (rect.top + rect.bottom) / 2});
       },
       BST_CHECKED, 0},
      {"Enter twice", "5",
       [] {
         // The second Enter takes the tick away again, which shows that the key toggles and does
         // not merely set.
         press_keys({VK_RETURN, VK_RETURN});
       },
       BST_UNCHECKED, 0},
  };
  for (const Tick& row : cases) {
    // Set before the dialog opens, so that creation and keys both run under the row's flavour.
    device_.set_property("os_major", row.os_major);
    seen.clear();
    // Neither checked nor unchecked, so a second step that never ran is noticed.
    UINT checked = 99;
    EXPECT_EQ(open_controls(settings_items(), {[&] {
                                                 paint_now(dialog);
                                                 // The focus opens on the other check box, so it has
                                                 // to be moved before a key can act on this one.
                                                 SetFocus(item(SystemVolumeId));
                                                 row.act();
                                               },
                                               [&] {
                                                 checked =
                                                     IsDlgButtonChecked(dialog, SystemVolumeId);
                                                 // Closing with IDCANCEL keeps this ending apart from
                                                 // IDOK: had Enter closed the dialog by itself with
                                                 // IDOK, the comparison of the result would fail.
                                                 EndDialog(dialog, IDCANCEL);
                                               }}),
              IDCANCEL)
        << row.what;
    EXPECT_EQ(checked, row.checked) << row.what;
    EXPECT_EQ(notifications(IDOK, 0), row.commands_ok) << row.what;
  }
}

}  // namespace
}  // namespace corv::testing

namespace corv::testing {
namespace {

// A long sound name in a label: SS_LEFT breaks it into lines, SS_LEFTNOWORDWRAP keeps one
// line cut at the right edge.
TEST_F(ControlDialogTest, ALabelWithoutWordWrapKeepsOneLine) {
  struct Wrap {
    DWORD style;
    bool wraps;
  };
  const Wrap cases[] = {{SS_LEFT, true}, {SS_LEFTNOWORDWRAP, false}};
  // Both styles get the same text and the same label, 60 units wide and 22 high, so the number of
  // lines depends on the style alone.
  for (const Wrap& row : cases) {
    int lines = 0;
    EXPECT_EQ(
        open_controls(
            {{WC_STATIC, u"Утренний будильник с колокольчиком.mp3", 1048, row.style, 2, 2, 60, 22}},
            {[&] {
              paint_now(dialog);
              RECT rect = screen_rect(item(1048));
              bool in_line = false;
              for (int y = rect.top; y < rect.bottom; ++y) {
                // Looks at the full width of one pixel row. A line is counted where ink begins
                // after a blank row, so the gap between two lines separates them.
                bool ink = count_dark_grey(RECT{rect.left, y, rect.right, y + 1}) > 0;
                if (ink && !in_line) ++lines;
                in_line = ink;
              }
              EndDialog(dialog, IDOK);
            }}),
        IDOK);
    EXPECT_EQ(lines > 1, row.wraps) << row.style << ": " << lines << " lines";
    // Needed beside the check above: a label that draws nothing has 0 lines, which would pass as
    // not wrapped.
    EXPECT_GE(lines, 1);
  }
}

}  // namespace
}  // namespace corv::testing
