// Dialogs from templates: dialog units in pixels, the modal loop and its result, nested
// dialogs, and the owner's timers and posted messages during a modal loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/dialogs/dialogs_fixture.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

// value * base / units, rounded, as the platform's MulDiv.
int units_to_pixels(int value, int base, int units) { return (value * base + units / 2) / units; }

// Average character width and height of the dialog font in pixels. A horizontal dialog unit is a
// quarter of x, a vertical one an eighth of y.
struct BaseUnits {
  int x = 0;
  int y = 0;
};

// The base units of "System" at 8 points on the 96 dpi screen: an 11-pixel font.
BaseUnits system_8_base_units() {
  // Zeroed, so the face name copied in below without a terminator still ends in one.
  LOGFONTW description{};
  // 8 points at 96 dpi are 8 * 96 / 72 = 10.67 pixels, rounded to 11. The minus sign asks for
  // character height rather than cell height.
  description.lfHeight = -11;
  std::u16string_view face = u"System";
  std::copy(face.begin(), face.end(), description.lfFaceName);
  HFONT font = CreateFontIndirectW(&description);
  HDC context = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(context, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(context, &metrics);
  // The old font goes back first: a font must not be deleted while it is selected into a device
  // context.
  SelectObject(context, previous);
  DeleteDC(context);
  DeleteObject(font);
  return BaseUnits{metrics.tmAveCharWidth, metrics.tmHeight};
}

TEST_F(DialogTest, TemplateUnitsBecomePixelsWithTheDialogFontsBaseUnits) {
  BaseUnits base = system_8_base_units();
  // Stops here if the metrics came back as zero; the expected rectangles would otherwise all be
  // empty.
  ASSERT_GT(base.x, 1);
  ASSERT_GT(base.y, 1);
  // Position and size are rounded separately and then added. With a base.y of 13, y 2 and cy 10
  // give 3 + 16 = 19, while converting 12 units at once would give 20.
  auto pixels = [&](int x, int y, int cx, int cy) {
    int left = units_to_pixels(x, base.x, 4);
    int top = units_to_pixels(y, base.y, 8);
    return RECT{left, top, left + units_to_pixels(cx, base.x, 4),
                top + units_to_pixels(cy, base.y, 8)};
  };
  struct Row {
    int id;
    RECT units;  // x, y, cx, cy as in PlainDialog's template
  };
  const Row rows[] = {
      {100, {2, 2, 60, 10}}, {IDOK, {10, 20, 40, 14}}, {IDCANCEL, {55, 20, 40, 14}}};

  // Filled in during WM_INITDIALOG, because the windows no longer exist when open_dialog returns
  // and the comparison runs.
  RECT dialog_rect{};
  std::vector<RECT> control_rects;
  LOGFONTW control_font{};
  on_init = [&](HWND window) {
    GetWindowRect(window, &dialog_rect);
    for (const Row& row : rows) {
      RECT rect{};
      // GetWindowRect gives screen coordinates; taking off the dialog's corner makes them
      // comparable with the template's positions.
      GetWindowRect(GetDlgItem(window, row.id), &rect);
      control_rects.push_back(RECT{rect.left - dialog_rect.left, rect.top - dialog_rect.top,
                                   rect.right - dialog_rect.left, rect.bottom - dialog_rect.top});
    }
    auto font = reinterpret_cast<HFONT>(SendDlgItemMessageW(window, 100, WM_GETFONT, 0, 0));
    GetObjectW(font, sizeof control_font, &control_font);
    EndDialog(window, IDOK);
  };
  ASSERT_EQ(open_dialog(PlainDialog), IDOK);

  // The dialog: 4, 6 units from the top left of the area between the bars, 100 x 60.
  RECT expected_dialog = pixels(4, 6, 100, 60);
  expected_dialog = RECT{expected_dialog.left, expected_dialog.top + ClientArea.top,
                         expected_dialog.right, expected_dialog.bottom + ClientArea.top};
  EXPECT_TRUE(same_rect(dialog_rect, expected_dialog))
      << describe(dialog_rect) << " expected " << describe(expected_dialog);
  // The loop below indexes control_rects by row, so a shorter vector has to stop the test.
  ASSERT_EQ(control_rects.size(), std::size(rows));
  for (size_t at = 0; at < std::size(rows); ++at) {
    const RECT& units = rows[at].units;
    RECT expected = pixels(units.left, units.top, units.right, units.bottom);
    EXPECT_TRUE(same_rect(control_rects[at], expected))
        << "control " << rows[at].id << ": " << describe(control_rects[at]) << " expected "
        << describe(expected);
  }
  // The controls draw with the dialog's font.
  EXPECT_EQ(control_font.lfHeight, -11);
  EXPECT_EQ(std::u16string(control_font.lfFaceName), u"System");
}

// Each wanted result travels as the id of a posted WM_COMMAND, so EndDialog is called from the
// running modal loop and not from WM_INITDIALOG. The values must fit in a WORD to survive the
// trip.
TEST_F(DialogTest, DialogBoxReturnsEndDialogsResultAndLogsOpenAndEnd) {
  const INT_PTR results[] = {IDOK, IDCANCEL, 1046, 1065};
  for (INT_PTR wanted : results) {
    on_init = [&](HWND window) {
      PostMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(wanted), 0), 0);
    };
    on_message = [](HWND window, UINT message, WPARAM wparam, LPARAM) {
      if (window == DialogTest::dialog && message == WM_COMMAND) EndDialog(window, LOWORD(wparam));
    };
    EXPECT_EQ(open_dialog(PlainDialog), wanted);
    EXPECT_FALSE(IsWindow(dialog)) << "the dialog is gone once DialogBox returns";
  }
  std::vector<std::string> opened = log_lines("dialog.open");
  std::vector<std::string> ended = log_lines("dialog.end");
  // Both counts are asserted before the lines are indexed. The logs are expected in the order the
  // dialogs ran, one line each.
  ASSERT_EQ(opened.size(), std::size(results));
  ASSERT_EQ(ended.size(), std::size(results));
  for (size_t at = 0; at < std::size(results); ++at) {
    EXPECT_EQ(json_number(opened[at], "template"), PlainDialog);
    EXPECT_EQ(json_field(opened[at], "caption"), "Plain");
    EXPECT_EQ(json_number(ended[at], "template"), PlainDialog);
    EXPECT_EQ(json_number(ended[at], "result"), results[at]);
  }
}

TEST_F(DialogTest, EndDialogInInitDialogReturnsWithoutShowingIt) {
  on_init = [](HWND window) { EndDialog(window, 7); };
  EXPECT_EQ(open_dialog(PlainDialog), 7);
  for (const std::string& line : log_lines("window.show")) {
    EXPECT_NE(json_field(line, "class"), "Dialog") << line;
  }
}

// Covers two failures: 999 is in no template table, while MissingClassDialog has a template whose
// control class is not registered. Both must log an error, and neither may log an open.
TEST_F(DialogTest, MissingTemplateOrControlClassGivesMinusOne) {
  EXPECT_EQ(open_dialog(999), -1);
  EXPECT_EQ(open_dialog(MissingClassDialog), -1);
  std::vector<std::string> errors = log_lines("dialog.error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(json_field(errors[1], "class"), "NoSuchClass");
  EXPECT_TRUE(log_lines("dialog.open").empty());
}

// Runs one modal loop inside another: outer opens over main, inner opens over outer from a message
// handler. Inner ends with 41, outer adds one, and the outermost call returns 42.
TEST_F(DialogTest, NestedModalDialogsDisableTheirOwnersAndEndInOrder) {
  HWND main = make_window(u"Main", WS_VISIBLE);
  HWND outer = nullptr;
  HWND inner = nullptr;
  std::vector<std::string> events;
  auto yes_no = [](BOOL value) { return value ? std::string("yes") : std::string("no"); };
  on_init = [&](HWND window) {
    // Both dialogs share this handler and template; the owner tells them apart, since GetParent
    // gives a popup's owner.
    if (GetParent(window) == main) {
      outer = window;
      // Posted, so that the nested dialog opens from outer's modal loop after WM_INITDIALOG has
      // returned.
      PostMessageW(window, WM_APP + 1, 0, 0);
    } else {
      inner = window;
      PostMessageW(window, WM_APP + 2, 0, 0);
    }
  };
  on_message = [&](HWND window, UINT message, WPARAM, LPARAM) {
    if (window == outer && message == WM_APP + 1) {
      events.push_back("outer open, main enabled " + yes_no(IsWindowEnabled(main)));
      // Blocks until inner ends. Meanwhile inner's messages re-enter this same handler, and
      // DialogTest::dialog now names inner, hence the separate outer and inner handles.
      INT_PTR result = open_dialog(PlainDialog, outer);
      events.push_back("inner returned " + std::to_string(result) + ", outer active " +
                       yes_no(GetActiveWindow() == outer) + ", outer enabled " +
                       yes_no(IsWindowEnabled(outer)));
      EndDialog(outer, result + 1);
    } else if (window == inner && message == WM_APP + 2) {
      events.push_back("inner open, outer enabled " + yes_no(IsWindowEnabled(outer)) +
                       ", inner active " + yes_no(GetActiveWindow() == inner));
      EndDialog(inner, 41);
    }
  };
  EXPECT_EQ(open_dialog(PlainDialog, main), 42);
  const std::vector<std::string> expected = {
      "outer open, main enabled no",
      "inner open, outer enabled no, inner active yes",
      "inner returned 41, outer active yes, outer enabled yes",
  };
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(DialogTest, OwnersTimerAndPostedMessagesKeepArrivingDuringTheModalLoop) {
  HWND main = make_window(u"Main", WS_VISIBLE);
  constexpr UINT_PTR ClockTimer = 5;
  constexpr UINT Posted = WM_APP + 7;
  SetTimer(main, ClockTimer, 15, nullptr);
  int ticks = 0;
  on_init = [&](HWND) { PostMessageW(main, Posted, 0, 0); };
  on_message = [&](HWND window, UINT message, WPARAM, LPARAM) {
    // Counts the main window's ticks only and ends the dialog exactly once, on the third.
    if (window == main && message == WM_TIMER && ++ticks == 3) EndDialog(DialogTest::dialog, 3);
  };
  seen.clear();
  EXPECT_EQ(open_dialog(PlainDialog, main), 3);
  KillTimer(main, ClockTimer);
  // Leaves just the owner's enable, timer and posted messages, so that other traffic cannot
  // disturb the exact sequence below.
  std::erase_if(seen, [&](const SeenMessage& message) {
    return message.window != main || (message.message != WM_ENABLE && message.message != WM_TIMER &&
                                      message.message != Posted);
  });
  // The owner is disabled before the dialog runs and enabled again after it. The posted message
  // comes before the first tick because a message loop delivers WM_TIMER only when no posted
  // message waits.
  expect_sequence({{main, WM_ENABLE, FALSE},
                   {main, Posted},
                   {main, WM_TIMER, ClockTimer},
                   {main, WM_TIMER, ClockTimer},
                   {main, WM_TIMER, ClockTimer},
                   {main, WM_ENABLE, TRUE}});
}

}  // namespace
}  // namespace corv::testing
