// The EDIT control in a dialog: typing, the Back key, the caret keys, the limit, the
// selection messages, its notifications and what it draws.
#include <gtest/gtest.h>

#include "platform/controls/control_dialog.h"

namespace corv::testing {
namespace {

constexpr int NameId = 1000;
constexpr int CheckId = 1010;
// The default for name_dialog. The drawing test passes its own style without ES_AUTOHSCROLL to get
// an edit limited by its width.
constexpr DWORD NameStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The edit comes first and so is the first tab stop, which gives it the focus at the start. The
// check box is there as a second stop for Up and Down to reach.
std::vector<DialogItemTemplate> name_dialog(DWORD edit_style = NameStyle) {
  return {{WC_EDIT, u"", NameId, edit_style, 2, 2, 93, 13},
          {WC_BUTTON, u"On", CheckId, BS_AUTOCHECKBOX | WS_TABSTOP, 2, 20, 74, 10}};
}

// Keys and typing on an edit that starts with a text and a limit; what it holds after.
struct EditCase {
  const char* what;
  std::u16string start;
  size_t limit;  // 0: the default
  std::vector<std::function<void()>> input;
  std::u16string text;
  // Compared with both ends that EM_GETSEL reports, so a row has to finish with an empty
  // selection.
  DWORD caret;
  int changes;   // EN_CHANGE after the start text was set
  int refusals;  // EN_MAXTEXT
};

void keys(std::vector<WPARAM> pressed) { ControlDialogTest::press_keys(pressed); }
// The step runs long after this function has returned, so the lambda keeps its own copy of the
// text. The same goes for the key list in pressed.
auto typed(std::u16string text) {
  return [text] { ControlDialogTest::type(text); };
}
auto pressed(std::vector<WPARAM> list) {
  return [list] { keys(list); };
}
// The edit is looked up when the step runs, as it does not exist yet while the table of cases is
// built. A from or to of -1 passes through the casts unchanged in meaning: select(0, -1) takes the
// whole text.
auto select(intptr_t from, intptr_t to) {
  return [from, to] {
    SendMessageW(ControlDialogTest::item(NameId), EM_SETSEL, static_cast<WPARAM>(from), to);
  };
}

// A stylus down and up two pixels inside the left edge at half height, which is before the first
// letter. With "abc" the X typed next therefore gives "Xabc" and leaves the caret at 1.
void tapped_at_start() {
  RECT rect{};
  GetWindowRect(ControlDialogTest::item(NameId), &rect);
  display::stylus_event(rect.left + 2, (rect.top + rect.bottom) / 2, display::StylusPhase::down);
  display::stylus_event(rect.left + 2, (rect.top + rect.bottom) / 2, display::StylusPhase::up);
}

// Each row opens a new dialog. Its init callback sets limit and start text, the first step notes
// the notifications so far, the row's own input follows, and the last step reads text and
// selection before it closes the dialog.
TEST_F(ControlDialogTest, TypingBackAndTheCaretKeysEditTheText) {
  // VK_ESCAPE plays the Back key here. In "hello" the caret starts at 5, Left takes it to 4 and
  // Back removes the second l, giving "helo" with the caret at 3. Changes are counted by
  // character: "abcd" against a limit of 3 gives three EN_CHANGE and one EN_MAXTEXT.
  const EditCase cases[] = {
      {"typing appends", u"", 0, {typed(u"Подъём")}, u"Подъём", 6, 6, 0},
      {"Left moves the caret back",
       u"abc",
       0,
       {pressed({VK_LEFT, VK_LEFT}), typed(u"X")},
       u"aXbc",
       2,
       1,
       0},
      {"Right stops at the end",
       u"ab",
       0,
       {pressed({VK_RIGHT, VK_RIGHT}), typed(u"c")},
       u"abc",
       3,
       1,
       0},
      {"Back erases before the caret",
       u"hello",
       0,
       {pressed({VK_LEFT, VK_ESCAPE})},
       u"helo",
       3,
       1,
       0},
      {"Back at the start erases nothing",
       u"ab",
       0,
       {pressed({VK_LEFT, VK_LEFT, VK_ESCAPE})},
       u"ab",
       0,
       0,
       0},
      {"typing replaces the selection", u"hello", 0, {select(1, 3), typed(u"Z")}, u"hZlo", 2, 1, 0},
      {"Back erases the whole selection",
       u"hello",
       0,
       {select(0, -1), pressed({VK_ESCAPE})},
       u"",
       0,
       1,
       0},
      {"the limit refuses more", u"", 3, {typed(u"abcd")}, u"abc", 3, 3, 1},
      {"the limit still lets a selection be replaced",
       u"abc",
       3,
       {select(2, 3), typed(u"Z")},
       u"abZ",
       3,
       1,
       0},
      {"control characters are not text", u"a", 0, {typed(u"\t\r")}, u"a", 1, 0, 0},
      {"a tap puts the caret at the gap under it",
       u"abc",
       0,
       {tapped_at_start, typed(u"X")},
       u"Xabc",
       1,
       1,
       0},
  };
  for (const EditCase& row : cases) {
    // Refusals are compared without subtracting a starting count, so what earlier rows left behind
    // has to go first.
    seen.clear();
    std::u16string text;
    // No row expects 99, so an EM_GETSEL that fails to write its results cannot pass by chance.
    DWORD start = 99;
    DWORD end = 99;
    int changes_at_start = 0;
    // Runs while the dialog is being set up, before the first step, so the start text is in place
    // when the focus and the first count are checked.
    on_dialog_init = [&](HWND window) {
      HWND edit = GetDlgItem(window, NameId);
      if (row.limit != 0) SendMessageW(edit, EM_LIMITTEXT, row.limit, 0);
      SetWindowTextW(edit, row.start.c_str());
    };
    std::vector<std::function<void()>> steps = {[&] {
      // Setting the start text itself sends one EN_CHANGE, even when that text is empty as in the
      // first row. It is noted here and subtracted below, leaving the changes made by the row's
      // input.
      changes_at_start = notifications(NameId, EN_CHANGE);
      EXPECT_EQ(GetFocus(), item(NameId)) << "the first tab stop has the focus";
    }};
    // The row's input has to sit between the step that takes the starting count and the one that
    // reads the result.
    steps.insert(steps.end(), row.input.begin(), row.input.end());
    steps.push_back([&] {
      text = text_of(item(NameId));
      SendMessageW(item(NameId), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
      EndDialog(dialog, IDOK);
    });
    EXPECT_EQ(open_controls(name_dialog(), steps), IDOK) << row.what;
    EXPECT_EQ(text, row.text) << row.what;
    EXPECT_EQ(start, row.caret) << row.what;
    EXPECT_EQ(end, row.caret) << row.what;
    EXPECT_EQ(changes_at_start, 1) << row.what << ": WM_SETTEXT notifies once";
    EXPECT_EQ(notifications(NameId, EN_CHANGE) - changes_at_start, row.changes) << row.what;
    EXPECT_EQ(notifications(NameId, EN_MAXTEXT), row.refusals) << row.what;
  }
}

// Works on an edit created directly under a plain window, without a dialog. The messages share
// that one edit, so the later checks build on the text and limit left by the earlier ones.
TEST_F(ControlDialogTest, TextAndSelectionMessagesAnswerAsDocumented) {
  HWND edit = CreateWindowExW(0, WC_EDIT, u"first", WS_CHILD | WS_BORDER, 0, 0, 100, 20,
                              make_window(u"Parent"), nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr) << "EDIT registers itself at its first use";
  EXPECT_EQ(text_of(edit), u"first") << "the creation's text";

  // A limit below the text's length keeps the text: only typing is limited.
  SendMessageW(edit, EM_LIMITTEXT, 2, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 2);
  // The limit is still 2 here, yet all nine characters are stored, as the length below confirms.
  EXPECT_TRUE(SetWindowTextW(edit, u"Будильник"));
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 9);
  // Filled with x so that the terminator found at the end must have been written by the control.
  // The capacity of 4 includes it, leaving three letters.
  WCHAR small[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
  EXPECT_EQ(std::u16string(small), u"Буд") << "cut to the capacity with its terminator";
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  // A limit of 0 does not forbid typing: it stands for the largest limit, which is what is read
  // back.
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);

  struct Selection {
    intptr_t start, end;       // EM_SETSEL's
    DWORD got_start, got_end;  // EM_GETSEL's after it
  };
  // The order of the rows matters. The text has 9 characters: 5,2 is put in order as 2,5, and
  // 20,30 is cut to 9,9. A start of -1 drops the selection at the end given second in the row
  // before, so it answers 9,9 after 0,-1 but 1,1 after 4,1.
  const Selection selections[] = {
      {2, 5, 2, 5}, {5, 2, 2, 5},   {0, -1, 0, 9}, {-1, 0, 9, 9},
      {3, 3, 3, 3}, {20, 30, 9, 9}, {4, 1, 1, 4},  {-1, 0, 1, 1},
  };
  for (const Selection& row : selections) {
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(row.start), row.end);
    DWORD start = 0;
    DWORD end = 0;
    LRESULT packed = SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                  reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, row.got_start) << row.start << "," << row.end;
    EXPECT_EQ(end, row.got_end) << row.start << "," << row.end;
    // The answer carries both ends as well, the start in the low word and the end in the high one:
    // 2,5 comes back as 0x00050002.
    EXPECT_EQ(packed, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end)));
  }
  // Relies on the last row of the table having left the caret at 1.
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELPARAM(1, 1)) << "null pointers are allowed";
  DestroyWindow(edit);
}

// Reached by the keys, the edit's old text is selected whole: typing replaces it and a
// single Back clears it, so a user need not erase a default name letter by letter.
TEST_F(ControlDialogTest, AnEditReachedByTheKeysHasItsTextSelected) {
  struct Case {
    const char* what;
    std::function<void()> input;
    std::u16string text;
  };
  // Back arrives here as the typed character \b, where the first test presses VK_ESCAPE for it, so
  // both ways in are covered.
  const Case cases[] = {
      {"typing replaces", typed(u"Подъём"), u"Подъём"},
      {"one Back clears", typed(u"\b"), u""},
  };
  for (const Case& row : cases) {
    std::u16string text;
    // The edit has the focus when the dialog opens, so it must first lose it to the check box. The
    // Up that follows then brings the focus back by key, which is what selects the text.
    auto start = [] {
      SetWindowTextW(ControlDialogTest::item(NameId), u"БезИмени");
      SetFocus(ControlDialogTest::item(CheckId));
    };
    auto read = [&] {
      WCHAR buffer[64] = {};
      GetWindowTextW(ControlDialogTest::item(NameId), buffer, 64);
      text = buffer;
    };
    // Focus change, Up, input and reading are separate steps, so the selection made by the Up is
    // in place before the row's input arrives.
    EXPECT_EQ(open_controls(name_dialog(), {start, pressed({VK_UP}), row.input, read,
                                            [] { EndDialog(DialogTest::dialog, IDOK); }}),
              IDOK);
    EXPECT_EQ(text, row.text) << row.what;
  }
}

TEST_F(ControlDialogTest, UpAndDownLeaveTheEditForTheNextControl) {
  std::vector<int> focus;
  // Called once at the start and once after each key, giving four ids to compare with the expected
  // path.
  auto note = [&] { focus.push_back(GetDlgCtrlID(GetFocus())); };
  EXPECT_EQ(open_controls(name_dialog(),
                          {note, pressed({VK_DOWN}), note, pressed({VK_UP}), note,
                           pressed({VK_LEFT}), note, [] { EndDialog(DialogTest::dialog, IDOK); }}),
            IDOK);
  EXPECT_EQ(focus, (std::vector<int>{NameId, CheckId, NameId, NameId}))
      << "Left stays in the edit as a caret key";
}

// The frame, the caret and the selection on the screen; a long text scrolls so that the
// caret stays in view, and without ES_AUTOHSCROLL the text stops at the control's width.
TEST_F(ControlDialogTest, DrawsItsFrameCaretAndSelectionAndScrollsToTheCaret) {
  // Dots are low, so no column of this text is dark over half the edit's height and could be taken
  // for a caret.
  const std::u16string long_text(80, u'.');
  int border = 0;
  int caret_columns = 0;
  int highlighted = 0;
  int caret_after_long_text = 0;
  size_t typed_without_scroll = 0;
  RECT rect{};
  auto caret_like_columns = [&](const RECT& area) {
    // A caret is a column of dark pixels the height of a line; letters are narrower runs.
    int columns = 0;
    // The outermost column on either side is skipped, on top of the one-pixel inset the callers
    // already apply.
    for (int x = area.left + 1; x < area.right - 1; ++x) {
      int dark = count_dark_grey(RECT{x, area.top, x + 1, area.bottom});
      // A column counts from half the area's height on, as the caret need not fill the area from
      // top to bottom.
      columns += dark >= (area.bottom - area.top) / 2 ? 1 : 0;
    }
    return columns;
  };
  EXPECT_EQ(open_controls(name_dialog(),
                          {[&] {
                             paint_now(dialog);
                             rect = screen_rect(item(NameId));
                             border = count_pixels(
                                 RECT{rect.left, rect.top, rect.right, rect.top + 1}, RGB(0, 0, 0));
                             // The inset keeps the frame out: its left and right edges are dark
                             // from top to bottom and would count as two more carets.
                             caret_columns = caret_like_columns(RECT{
                                 rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1});
                             // Typed after the measurements, so the caret was counted in an empty
                             // edit. The next step then has letters to highlight.
                             type(u"abc");
                           },
                           [&] {
                             SendMessageW(item(NameId), EM_SETSEL, 0, -1);
                             paint_now(dialog);
                             // Counted before the text is replaced. Clearing it afterwards leaves
                             // the long text as nothing but dots.
                             highlighted = count_pixels(rect, RGB(16, 40, 96));
                             SetWindowTextW(item(NameId), u"");
                             type(long_text);
                           },
                           [&] {
                             paint_now(dialog);
                             caret_after_long_text = caret_like_columns(RECT{
                                 rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1});
                             EndDialog(dialog, IDOK);
                           }}),
            IDOK);
  // The strip is one pixel high, so a count equal to its width means an unbroken line from corner
  // to corner.
  EXPECT_EQ(border, rect.right - rect.left) << "WS_BORDER: a black top edge";
  EXPECT_EQ(caret_columns, 1) << "an empty focused edit shows its caret";
  EXPECT_GT(highlighted, 20) << "the selected text is highlighted";
  EXPECT_EQ(caret_after_long_text, 1) << "the caret at the end of a long text scrolled into view";

  // A second dialog with the same text but no ES_AUTOHSCROLL. What the edit holds at the end is
  // the part that it accepted.
  EXPECT_EQ(open_controls(name_dialog(WS_BORDER | WS_TABSTOP), {[&] { type(long_text); },
                                                                [&] {
                                                                  typed_without_scroll =
                                                                      text_of(item(NameId)).size();
                                                                  EndDialog(dialog, IDOK);
                                                                }}),
            IDOK);
  // The lower bound rules out an edit that refuses text from the start, the upper one an edit that
  // takes all 80 dots.
  EXPECT_GT(typed_without_scroll, 5u);
  EXPECT_LT(typed_without_scroll, long_text.size()) << "without ES_AUTOHSCROLL the width limits";
  EXPECT_GT(notifications(NameId, EN_MAXTEXT), 0);
}

}  // namespace
}  // namespace corv::testing
