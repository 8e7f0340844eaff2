// The LISTBOX control: its messages and their documented answers, the keys and taps of
// a list of lines, the one-line list, and what it draws.
#include <gtest/gtest.h>

#include "platform/controls/control_dialog.h"

namespace corv::testing {
namespace {

constexpr int ListId = 1034;
constexpr int DaysId = 1082;
constexpr int OkId = 1046;
constexpr COLORREF Highlight = RGB(16, 40, 96);

// The control receives the address as a number. The callers pass string literals, which live as
// long as the program, so the tables of rows can hold it.
LPARAM text(const char16_t* value) { return reinterpret_cast<LPARAM>(value); }

// One message to the list and its answer, in order: each row sees the rows before it.
struct ListMessage {
  const char* what;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  LRESULT answer;
};

// The value -1 as an unsigned parameter. It has a different effect by message: LB_INSERTSTRING
// appends, LB_FINDSTRINGEXACT searches from the first entry, and LB_SETCURSEL takes the selection
// away.
constexpr WPARAM None = static_cast<WPARAM>(-1);

// A wrong answer does not stop the run. As the rows build on one another, the first failure
// reported is the one to look at, and later ones may follow from it.
void run_messages(HWND list, const std::vector<ListMessage>& rows) {
  for (const ListMessage& row : rows) {
    EXPECT_EQ(SendMessageW(list, row.message, row.wparam, row.lparam), row.answer) << row.what;
  }
}

// No id is given, so the list's id is 0. That is why the single-selection test asks for
// notifications from 0.
HWND make_list(HWND parent, DWORD style) {
  return CreateWindowExW(0, WC_LISTBOX, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 120, 80, parent,
                         nullptr, nullptr, nullptr);
}

TEST_F(ControlDialogTest, SingleSelectionMessagesAnswerAsDocumented) {
  HWND list = make_list(make_window(u"Parent"), LBS_NOTIFY);
  ASSERT_NE(list, nullptr) << "LISTBOX registers itself at its first use";
  // After the inserts the list reads Воскр., Понед., Среда, Пятница, and entry 2 is selected. An
  // insert at 0 pushes that selection to 3 and the delete brings it back to 2. The search from 2
  // looks at 3, 0 and 1 before it comes round to 2. Clearing the selection answers LB_ERR although
  // it works, so the row after it reads the selection back.
  run_messages(
      list,
      {
          {"an empty list has no selection", LB_GETCURSEL, 0, 0, LB_ERR},
          {"add answers the index", LB_ADDSTRING, 0, text(u"Понед."), 0},
          {"add again", LB_ADDSTRING, 0, text(u"Среда"), 1},
          {"insert at the start", LB_INSERTSTRING, 0, text(u"Воскр."), 0},
          {"insert at -1 appends", LB_INSERTSTRING, None, text(u"Пятница"), 3},
          {"insert past the end", LB_INSERTSTRING, 9, text(u"x"), LB_ERR},
          {"count", LB_GETCOUNT, 0, 0, 4},
          {"text length", LB_GETTEXTLEN, 1, 0, 6},
          {"text length out of range", LB_GETTEXTLEN, 4, 0, LB_ERR},
          {"select", LB_SETCURSEL, 2, 0, 2},
          {"the selection", LB_GETCURSEL, 0, 0, 2},
          {"the selected entry", LB_GETSEL, 2, 0, 1},
          {"another entry", LB_GETSEL, 1, 0, 0},
          {"selected out of range", LB_GETSEL, 7, 0, LB_ERR},
          {"a single list has no LB_SETSEL", LB_SETSEL, TRUE, 1, LB_ERR},
          {"nor a count of selected", LB_GETSELCOUNT, 0, 0, LB_ERR},
          {"insert before the selection", LB_INSERTSTRING, 0, text(u"Суббота"), 0},
          {"the selection stays on its entry", LB_GETCURSEL, 0, 0, 3},
          {"delete before the selection answers what is left", LB_DELETESTRING, 0, 0, 4},
          {"the selection follows", LB_GETCURSEL, 0, 0, 2},
          {"delete out of range", LB_DELETESTRING, 4, 0, LB_ERR},
          {"item data", LB_SETITEMDATA, 1, 0x1234, LB_OKAY},
          {"item data back", LB_GETITEMDATA, 1, 0, 0x1234},
          {"item data out of range", LB_SETITEMDATA, 9, 1, LB_ERR},
          {"item data read out of range", LB_GETITEMDATA, 9, 0, LB_ERR},
          {"find whole texts without regard to case", LB_FINDSTRINGEXACT, None, text(u"СРЕДА"), 2},
          {"a part is no match", LB_FINDSTRINGEXACT, None, text(u"Сре"), LB_ERR},
          {"the search starts after the entry and wraps", LB_FINDSTRINGEXACT, 2, text(u"среда"), 2},
          {"-1 takes the selection away and answers LB_ERR", LB_SETCURSEL, None, 0, LB_ERR},
          {"no selection", LB_GETCURSEL, 0, 0, LB_ERR},
          {"select out of range", LB_SETCURSEL, 8, 0, LB_ERR},
          {"select the last", LB_SETCURSEL, 3, 0, 3},
          {"delete the selected entry", LB_DELETESTRING, 3, 0, 3},
          {"it takes the selection with it", LB_GETCURSEL, 0, 0, LB_ERR},
          {"reset", LB_RESETCONTENT, 0, 0, 0},
          {"empty again", LB_GETCOUNT, 0, 0, 0},
      });
  WCHAR buffer[16] = {};
  // The rows above end with a reset, so this entry gets index 0 and index 1 is out of range.
  SendMessageW(list, LB_ADDSTRING, 0, text(u"Вторник"));
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 7);
  EXPECT_EQ(std::u16string(buffer), u"Вторник");
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
  // The list was made with LBS_NOTIFY, so the silence comes from the changes being made by message
  // and not from a missing style.
  EXPECT_EQ(notifications(0, LBN_SELCHANGE), 0) << "messages are not the user: no notification";
}

TEST_F(ControlDialogTest, MultipleSelectionMessagesAnswerAsDocumented) {
  // Both styles have to give the same answers. A new list is made for each, so nothing selected in
  // the first round carries over.
  for (DWORD style : {LBS_MULTIPLESEL, LBS_EXTENDEDSEL}) {
    HWND list = make_list(make_window(u"Parent"), style);
    for (const char16_t* day : {u"Воскр.", u"Понед.", u"Вторник", u"Среда"})
      SendMessageW(list, LB_ADDSTRING, 0, text(day));
    // LB_SETSEL takes the state first and the index second, and an index of -1 means the whole
    // list. At the end nothing is selected, yet LB_GETCURSEL answers 3: in these lists it reports
    // the caret's entry, not a selected one.
    run_messages(list, {
                           {"nothing selected", LB_GETSELCOUNT, 0, 0, 0},
                           {"select one", LB_SETSEL, TRUE, 2, LB_OKAY},
                           {"select another", LB_SETSEL, TRUE, 0, LB_OKAY},
                           {"two selected", LB_GETSELCOUNT, 0, 0, 2},
                           {"it is selected", LB_GETSEL, 2, 0, 1},
                           {"that one is not", LB_GETSEL, 1, 0, 0},
                           {"out of range", LB_SETSEL, TRUE, 4, LB_ERR},
                           {"LB_SETCURSEL is for single lists", LB_SETCURSEL, 1, 0, LB_ERR},
                           {"all", LB_SETSEL, TRUE, -1, LB_OKAY},
                           {"four selected", LB_GETSELCOUNT, 0, 0, 4},
                           {"clear one", LB_SETSEL, FALSE, 3, LB_OKAY},
                           {"three left", LB_GETSELCOUNT, 0, 0, 3},
                           {"clear all", LB_SETSEL, FALSE, -1, LB_OKAY},
                           {"none", LB_GETSELCOUNT, 0, 0, 0},
                           {"the caret", LB_SETCARETINDEX, 3, 0, LB_OKAY},
                           {"the caret's entry is the current one", LB_GETCURSEL, 0, 0, 3},
                       });
    DestroyWindow(list);
  }
}

// Keys on a list of lines: what it selects and notifies, and where the focus goes.
struct ListKeys {
  const char* what;
  DWORD style;
  std::vector<WPARAM> keys;
  // In a multiple list this is the entry with the caret, which need not be selected.
  int selection;              // LB_GETCURSEL after
  // Stays empty in the rows for single lists, where the step that reads the result collects
  // nothing.
  std::vector<int> selected;  // multiple: LB_GETSEL 1 for these
  int changes;                // LBN_SELCHANGE
  int focus;                  // the focus control's id after
};

TEST_F(ControlDialogTest, KeysMoveAndToggleInAListOfLines) {
  // In a single list the start is entry 0: four Downs make three moves to entry 3, and the fourth
  // passes the focus to OK. In the multiple list Space selects 0, two Downs and Enter select 2,
  // and the last two Spaces switch 3 on and off. That is four notifications, with 0 and 2 left
  // selected; the Downs notify nothing.
  const ListKeys cases[] = {
      {"Down moves the selection", LBS_NOTIFY, {VK_DOWN, VK_DOWN}, 2, {}, 2, ListId},
      {"Up at the top moves the focus on", LBS_NOTIFY, {VK_UP}, 0, {}, 0, OkId},
      {"Down at the bottom moves the focus on",
       LBS_NOTIFY,
       {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN},
       3,
       {},
       3,
       OkId},
      {"without LBS_NOTIFY nothing is said", 0, {VK_DOWN}, 1, {}, 0, ListId},
      {"Space and Enter toggle in a multiple list",
       LBS_MULTIPLESEL | LBS_NOTIFY,
       {VK_SPACE, VK_DOWN, VK_DOWN, VK_RETURN, VK_DOWN, VK_SPACE, VK_SPACE},
       3,
       {0, 2},
       4,
       ListId},
  };
  for (const ListKeys& row : cases) {
    seen.clear();
    // Neither an index nor LB_ERR, which is -1, so a value that was never read cannot match a row.
    int selection = -2;
    std::vector<int> selected;
    int focus = 0;
    on_dialog_init = [&](HWND window) {
      HWND list = GetDlgItem(window, ListId);
      for (const char16_t* day : {u"Воскр.", u"Понед.", u"Вторник", u"Среда"})
        SendMessageW(list, LB_ADDSTRING, 0, text(day));
      // Gives single lists their starting entry. A multiple list refuses this message with LB_ERR,
      // so it starts with nothing selected.
      SendMessageW(list, LB_SETCURSEL, 0, 0);
    };
    EXPECT_EQ(
        open_controls({{WC_LISTBOX, u"", ListId, row.style | WS_TABSTOP | WS_BORDER, 2, 2, 93, 60},
                       {WC_BUTTON, u"OK", OkId, BS_PUSHBUTTON | WS_TABSTOP, 2, 70, 32, 11}},
                      {[&] { press_keys(row.keys); },
                       [&] {
                         HWND list = item(ListId);
                         selection = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
                         for (int index = 0; index < 4; ++index) {
                           // The style is checked as well because LB_GETSEL also answers 1 for the
                           // selected entry of a single list.
                           if (SendMessageW(list, LB_GETSEL, index, 0) == 1 &&
                               (row.style & LBS_MULTIPLESEL) != 0)
                             selected.push_back(index);
                         }
                         // Read before EndDialog, while the dialog's controls still exist and one
                         // of them has the focus.
                         focus = GetDlgCtrlID(GetFocus());
                         EndDialog(dialog, IDOK);
                       }}),
        IDOK)
        << row.what;
    EXPECT_EQ(selection, row.selection) << row.what;
    EXPECT_EQ(selected, row.selected) << row.what;
    EXPECT_EQ(notifications(ListId, LBN_SELCHANGE), row.changes) << row.what;
    EXPECT_EQ(focus, row.focus) << row.what;
  }
}

// A list of lines shows its entries from the top with the selection highlighted; a tap
// selects the line under it. A one-line list shows only its selection.
TEST_F(ControlDialogTest, ListsDrawTheirEntriesAndTapsSelectTheLineUnderThem) {
  int tapped = -1;
  int highlighted_lines = 0;
  int one_line_ink = 0;
  int one_line_ink_after_clearing = 0;
  // Both lists get the same four entries, but just the one-line list gets a selection here. The
  // other is given its own in the first step.
  on_dialog_init = [&](HWND window) {
    for (int id : {ListId, DaysId}) {
      HWND list = GetDlgItem(window, id);
      for (const char16_t* day : {u"Воскр.", u"Понед.", u"Вторник", u"Среда"})
        SendMessageW(list, LB_ADDSTRING, 0, text(day));
    }
    SendMessageW(GetDlgItem(window, DaysId), LB_SETCURSEL, 1, 0);
  };
  EXPECT_EQ(open_controls(
                {{WC_LISTBOX, u"", ListId, LBS_NOTIFY | WS_TABSTOP, 2, 2, 93, 60},
                 {WC_LISTBOX, u"", DaysId, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP, 2, 70,
                  93, 10}},
                {[&] {
                   paint_now(dialog);
                   RECT rect = screen_rect(item(ListId));
                   RECT one = screen_rect(item(DaysId));
                   // Dark pixels stand for text. The same count is repeated after the selection is
                   // cleared, so the two can be compared.
                   one_line_ink = count_dark_grey(one);
                   SendMessageW(item(ListId), LB_SETCURSEL, 0, 0);
                   paint_now(dialog);
                   int line_height = 0;
                   for (int y = rect.top; y < rect.bottom; ++y) {
                     // Probes a single pixel in each row, just inside the left edge. With one
                     // entry selected, the number of highlighted rows is the height of a line.
                     if (count_pixels(RECT{rect.left + 1, y, rect.left + 2, y + 1}, Highlight) == 1)
                       ++line_height;
                   }
                   highlighted_lines = line_height;
                   // The third line from the top: a tap there selects "Вторник".
                   tap(POINT{rect.left + 20, rect.top + line_height * 2 + line_height / 2});
                 },
                 [&] {
                   // Read in a step of its own, after the one that taps, so the tap has been
                   // handled by then.
                   tapped = static_cast<int>(SendMessageW(item(ListId), LB_GETCURSEL, 0, 0));
                   SendMessageW(item(DaysId), LB_SETCURSEL, None, 0);
                   paint_now(dialog);
                   one_line_ink_after_clearing = count_dark_grey(screen_rect(item(DaysId)));
                   EndDialog(dialog, IDOK);
                 }}),
            IDOK);
  // Also guards the tap: its position is computed from this height, so a wrong count would send it
  // to another line.
  EXPECT_GT(highlighted_lines, 8) << "the selected first line is highlighted, one line high";
  EXPECT_LT(highlighted_lines, 30);
  EXPECT_EQ(tapped, 2) << "a tap on the third line";
  // The list was changed twice, by LB_SETCURSEL and by the tap. Exactly one notification shows
  // that the message stayed silent.
  EXPECT_EQ(notifications(ListId, LBN_SELCHANGE), 1) << "a tap is the user's";
  EXPECT_GT(one_line_ink, 10) << "a one-line list shows its selection";
  // The entries are all still in the list at this point, so a blank control means that it draws
  // its selection and not simply its first entry.
  EXPECT_EQ(one_line_ink_after_clearing, 0) << "and nothing without one";
}

}  // namespace
}  // namespace corv::testing
