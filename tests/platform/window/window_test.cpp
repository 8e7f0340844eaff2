// Windows of one process: creation and destruction, handles, stacking, state.
#include <unistd.h>

#include "platform/window/window_fixture.h"
#include "window/window_system.h"

namespace corv::testing {
namespace {

using WindowLifecycleTest = WindowTest;

// Handles are even, so setting bit 0 gives a value that differs from the handle yet still names
// the same window.
HWND with_low_bit(HWND window) {
  return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1);
}

// A window created visible is shown and activated before CreateWindowExW returns, so its messages
// are there without pumping.
TEST_F(WindowLifecycleTest, CreateThenDestroySendsTheMessagesInOrder) {
  HWND window = make_window(u"Main", WS_VISIBLE);
  ASSERT_NE(window, nullptr);
  expect_sequence({{window, WM_CREATE},
                   {window, WM_SIZE, SIZE_RESTORED},
                   {window, WM_MOVE},
                   {window, WM_SHOWWINDOW, TRUE},
                   {window, WM_ACTIVATE, WA_ACTIVE}});

  EXPECT_TRUE(DestroyWindow(window));
  expect_sequence({{window, WM_DESTROY}, {window, WM_NCDESTROY}});
  EXPECT_FALSE(IsWindow(window));
  // A destroyed handle stays harmless: a second destroy fails, and a message sent to it returns 0.
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 0);
}

TEST_F(WindowLifecycleTest, CreateStructCarriesTheArgumentsAndDefaultsFillTheAreaBetweenTheBars) {
  // The screen size is set before the window is made, because the default position and size are
  // worked out from it.
  device_.set_property("screen_width", "176");
  device_.set_property("screen_height", "220");
  int parameter = 0;
  CREATESTRUCTW seen_creation{};
  on_message = [&](HWND, UINT message, WPARAM, LPARAM lparam) {
    // The structure is copied while WM_CREATE is being handled, since lparam is good for that time
    // alone. The pointers inside are copied as they are.
    if (message == WM_CREATE) seen_creation = *reinterpret_cast<CREATESTRUCTW*>(lparam);
  };
  HWND window =
      CreateWindowExW(0, u"recorderCLASS", u"Title", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, nullptr, nullptr, nullptr, &parameter);
  ASSERT_NE(window, nullptr) << "class names compare without regard to case";
  EXPECT_EQ(seen_creation.lpCreateParams, &parameter);
  EXPECT_EQ(std::u16string(seen_creation.lpszName), u"Title");
  // The title bar and the menu bar take 26 pixels each at 96 dpi.
  EXPECT_EQ(seen_creation.x, 0);
  EXPECT_EQ(seen_creation.y, 26);
  EXPECT_EQ(seen_creation.cx, 176);
  // 220 less two bars of 26 leaves 168 pixels, starting at y = 26.
  EXPECT_EQ(seen_creation.cy, 220 - 2 * 26);

  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  // The client area is as large as the window itself: these windows have no frame that takes
  // space. Its coordinates start at 0, so right and bottom are the width and height.
  EXPECT_EQ(client.right, 176);
  EXPECT_EQ(client.bottom, 220 - 2 * 26);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 176);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 220);
}

// The older flavour's main window is made at (0, 0): its shell keeps such a window below
// the title bar, where it does not hide the top of what the window draws. Popups go where
// they are asked to in both flavours.
TEST_F(WindowLifecycleTest, OlderFlavourKeepsOverlappedWindowsBelowTheTitleBar) {
  struct Case {
    const char* os_major;
    DWORD style;
    // The y that is asked for; the rectangle after it holds the edges the window must end up with.
    int y;
    RECT expected;
  };
  // The default height runs from the window's top down to 294: a top of 0 gives 294 pixels, 26
  // gives 268 and 100 gives 194. In the older flavour it is y = 0 without WS_POPUP that gets
  // moved; 100 is kept.
  const Case cases[] = {
      {"4", 0, 0, {0, 26, 240, 294}},
      {"4", 0, 100, {0, 100, 240, 294}},
      {"4", WS_POPUP, 0, {0, 0, 240, 294}},
      {"5", 0, 0, {0, 0, 240, 294}},
      {"5", 0, CW_USEDEFAULT, {0, 26, 240, 294}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "os " << row.os_major << " style " << row.style << " y " << row.y);
    // The flavour is switched before each window is made, as it decides the placement at creation.
    device_.set_property("os_major", row.os_major);
    HWND window = CreateWindowExW(0, RecorderClass, u"Placed", row.style, 0, row.y, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, row.expected.left);
    EXPECT_EQ(rect.top, row.expected.top);
    EXPECT_EQ(rect.right, row.expected.right);
    EXPECT_EQ(rect.bottom, row.expected.bottom);
    DestroyWindow(window);
  }
}

TEST_F(WindowLifecycleTest, CreateAnsweredWithMinusOneFailsAndDestroys) {
  // An answer of -1 to WM_CREATE refuses the window, which is then taken down with the usual two
  // messages.
  answers[WM_CREATE] = -1;
  EXPECT_EQ(make_window(u"Refused"), nullptr);
  // make_window returned null, so the recorded messages are the one place to learn the refused
  // handle. The assertion guards the access to the first of them.
  ASSERT_EQ(seen.size(), 3u);
  HWND refused = seen[0].window;
  expect_sequence({{refused, WM_CREATE}, {refused, WM_DESTROY}, {refused, WM_NCDESTROY}});
  EXPECT_FALSE(IsWindow(refused));
  EXPECT_EQ(FindWindowW(RecorderClass, u"Refused"), nullptr);
}

// An owned window is gone completely before its owner hears anything. A child goes between its
// parent's WM_DESTROY and WM_NCDESTROY, so the parent can still use its children while it handles
// WM_DESTROY.
TEST_F(WindowLifecycleTest, DestroyTakesOwnedWindowsFirstAndChildrenAfterTheirParent) {
  HWND main = make_window(u"Main", WS_VISIBLE);
  HWND child = make_window(u"Child", WS_CHILD | WS_VISIBLE, main);
  HWND dialog = make_window(u"Dialog", WS_VISIBLE, main);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetParent(child), main);
  // GetParent gives the parent of a child and the owner of a window without WS_CHILD.
  EXPECT_EQ(GetParent(dialog), main);
  // Drops the creation messages, so the table below holds the destruction alone.
  seen.clear();

  ASSERT_TRUE(DestroyWindow(main));
  // The owner, on its way out too, is not activated when its dialog goes.
  expect_sequence({{dialog, WM_DESTROY},
                   {dialog, WM_NCDESTROY},
                   {main, WM_DESTROY},
                   {child, WM_DESTROY},
                   {child, WM_NCDESTROY},
                   {main, WM_NCDESTROY}});
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowLifecycleTest, ClosingADialogActivatesItsOwner) {
  HWND main = make_window(u"Main", WS_VISIBLE);
  HWND dialog = make_window(u"Dialog", WS_VISIBLE, main);
  EXPECT_EQ(GetActiveWindow(), dialog);
  seen.clear();
  // No answer is set for WM_CLOSE, so it reaches the default procedure, which destroys the dialog.
  // The owner is activated once the dialog has had its last message.
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  expect_sequence({{dialog, WM_CLOSE},
                   {dialog, WM_DESTROY},
                   {dialog, WM_NCDESTROY},
                   {main, WM_ACTIVATE, WA_ACTIVE}});
  EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(WindowLifecycleTest, ClassesAreRegisteredOnceAndStayWhileTheyHaveWindows) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  // Differs from the fixture's class in case alone, and that is enough to count as the same name.
  window_class.lpszClassName = u"recorderclass";
  EXPECT_EQ(RegisterClassW(&window_class), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  HWND window = make_window(u"Holder");
  EXPECT_FALSE(UnregisterClassW(RecorderClass, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(window);
  // With its last window gone the class can be removed. The fixture's destructor tries once more
  // and ignores the result.
  EXPECT_TRUE(UnregisterClassW(RecorderClass, nullptr));
  EXPECT_EQ(make_window(u"No class"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(WindowLifecycleTest, HandlesAreEvenNameTheProcessAndIgnoreTheLowBit) {
  HWND first = make_window(u"First");
  HWND second = make_window(u"Second");
  for (HWND window : {first, second}) {
    auto value = reinterpret_cast<uintptr_t>(window);
    EXPECT_EQ(value & 1, 0u);
    // The process that made a window can be read from the handle itself.
    EXPECT_EQ(window::handle_process(window), ::getpid());
  }
  EXPECT_NE(first, second);

  // The answer 42 can come from the recording procedure alone, so it proves that the marked handle
  // reached the real window.
  answers[WM_APP] = 42;
  EXPECT_TRUE(IsWindow(with_low_bit(first)));
  EXPECT_EQ(SendMessageW(with_low_bit(first), WM_APP, 0, 0), 42);
  EXPECT_TRUE(PostMessageW(with_low_bit(first), WM_APP + 1, 0, 0));
  EXPECT_TRUE(SetWindowTextW(with_low_bit(first), u"Renamed"));
  EXPECT_EQ(FindWindowW(RecorderClass, u"Renamed"), first);
  // The sent message and the title change were recorded during their calls. Clearing here leaves
  // the posted message, which arrives with the pump.
  seen.clear();
  pump();
  expect_sequence({{first, WM_APP + 1}});  // the window itself, without the bit

  EXPECT_TRUE(DestroyWindow(with_low_bit(first)));
  // Made right after the first window has gone, when its handle would be the easiest to hand out
  // again.
  HWND third = make_window(u"Third");
  EXPECT_NE(third, first) << "a stale handle must never name a new window";
  EXPECT_FALSE(IsWindow(first));
}

// The low bit asks for the window's topmost owned window instead of the window itself; each step
// starts with another window in front, so there is something to change.
TEST_F(WindowLifecycleTest, LowBitBringsTheTopmostOwnedWindowToTheFront) {
  HWND main = make_window(u"Main", WS_VISIBLE);
  HWND dialog = make_window(u"Dialog", WS_VISIBLE, main);
  HWND other = make_window(u"Other", WS_VISIBLE);
  EXPECT_EQ(GetActiveWindow(), other);

  // Without the bit the owner becomes active although its dialog is stacked above it: front and
  // active are separate matters.
  ASSERT_TRUE(SetForegroundWindow(main));
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetForegroundWindow(), main);
  // The dialog stays above its owner even when only the owner was asked for.
  EXPECT_EQ(window::window_table().top_level, (std::vector<HWND>{dialog, main, other}));

  // Puts the other window back in front, so the dialog's return is the work of the next call.
  SetForegroundWindow(other);
  ASSERT_TRUE(SetForegroundWindow(with_low_bit(main)));
  EXPECT_EQ(GetActiveWindow(), dialog);
  EXPECT_EQ(GetForegroundWindow(), dialog);
  EXPECT_EQ(window::window_table().top_level.front(), dialog);

  // Without an owned window the bit just brings the window.
  ASSERT_TRUE(SetForegroundWindow(with_low_bit(other)));
  EXPECT_EQ(GetActiveWindow(), other);
}

// Another program brings a window to the front while its modal dialog is open (the
// window disabled): the dialog stays in front and keeps the keys, with or without the
// low bit.
TEST_F(WindowLifecycleTest, AWindowBehindItsModalDialogBringsTheDialogToTheFront) {
  HWND main = make_window(u"Main", WS_VISIBLE);
  HWND dialog = make_window(u"Dialog", WS_VISIBLE, main);
  // Being disabled is what redirects the request. An enabled owner asked for without the low bit
  // becomes active itself.
  EnableWindow(main, FALSE);
  HWND other = make_window(u"Other", WS_VISIBLE);
  for (HWND asked : {main, with_low_bit(main)}) {
    SCOPED_TRACE(asked == main ? "without the low bit" : "with the low bit");
    // Without this step the second round would start with the dialog already in front and would
    // prove nothing.
    ASSERT_TRUE(SetForegroundWindow(other));
    ASSERT_TRUE(SetForegroundWindow(asked));
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(GetForegroundWindow(), dialog);
    EXPECT_EQ(window::window_table().top_level, (std::vector<HWND>{dialog, main, other}));
  }
}

// A hidden window (a resident manager's) never takes the front from the window the user
// sees, so keys keep reaching that one.
TEST_F(WindowLifecycleTest, AHiddenWindowDoesNotComeToTheFront) {
  HWND shown = make_window(u"Shown", WS_VISIBLE);
  // No style is given, so the window is created without WS_VISIBLE.
  HWND hidden = make_window(u"Hidden");
  EXPECT_FALSE(SetForegroundWindow(hidden));
  EXPECT_EQ(GetForegroundWindow(), shown);
  EXPECT_EQ(GetActiveWindow(), shown);
}

// Each row restacks one window of the three made A, B, C (C in front), after making one
// of them topmost when the row says so, and states the order afterwards, front to back.
struct StackCase {
  const char* what;
  char made_topmost;  // 0: none
  char window;
  HWND insert_after;  // unless after_name names a sibling
  // A sibling is named by its letter because its handle does not exist until the row runs; 0 means
  // insert_after is used.
  char after_name;
  const char* order;
};

// Windows made in the order A, B, C stack as CBA, and the rows start from there. With C topmost,
// moving A to the top gives CAB, since a plain window stops below the topmost ones. With A topmost
// the order is ACB, and sending A to the bottom gives CBA.
TEST_F(WindowLifecycleTest, SetWindowPosKeepsTheZOrder) {
  const StackCase cases[] = {
      {"to the top", 0, 'A', HWND_TOP, 0, "ACB"},
      {"to the bottom", 0, 'C', HWND_BOTTOM, 0, "BAC"},
      {"after a sibling", 0, 'C', nullptr, 'A', "BAC"},
      {"topmost", 0, 'A', HWND_TOPMOST, 0, "ACB"},
      {"the top is below a topmost window", 'C', 'A', HWND_TOP, 0, "CAB"},
      {"the bottom takes topmost away", 'A', 'A', HWND_BOTTOM, 0, "CBA"},
      {"no longer topmost, then passed", 'A', 'A', HWND_NOTOPMOST, 0, "ACB"},
  };
  for (const StackCase& row : cases) {
    SCOPED_TRACE(row.what);
    std::map<char, HWND> windows;
    for (char name : {'A', 'B', 'C'}) {
      // The temporary title lives until the call returns.
      windows[name] = make_window(std::u16string(1, name).c_str(), WS_VISIBLE);
    }
    if (row.made_topmost != 0) {
      SetWindowPos(windows[row.made_topmost], HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    HWND after = row.after_name != 0 ? windows[row.after_name] : row.insert_after;
    // SWP_NOACTIVATE keeps activation out of it, so the order seen is that of the requested place
    // alone.
    ASSERT_TRUE(SetWindowPos(windows[row.window], after, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    std::string order;
    // Walks the real stack from front to back and turns each handle back into its letter.
    for (HWND window : window::window_table().top_level) {
      for (auto& [name, handle] : windows) {
        if (handle == window) order += name;
      }
    }
    EXPECT_EQ(order, row.order);
    // A window that lost topmost can be passed by a plain one.
    if (std::string(row.what) == "no longer topmost, then passed") {
      // B could not get in front of A if A were still topmost, so this tells a lost topmost state
      // from a merely unchanged order.
      SetWindowPos(windows['B'], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      EXPECT_EQ(window::window_table().top_level.front(), windows['B']);
    }
    // The next row must find no windows but its own three, or its starting order would be
    // different.
    for (auto& [name, handle] : windows) DestroyWindow(handle);
  }
}

TEST_F(WindowLifecycleTest, SetWindowPosMovesSizesAndShows) {
  HWND window = make_window(u"Moved");
  seen.clear();
  // SWP_NOZORDER makes the null insert-after handle count for nothing; a null there otherwise
  // means HWND_TOP.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 10, 20, 100, 50, SWP_NOZORDER | SWP_SHOWWINDOW));
  expect_sequence({{window, WM_SIZE},
                   {window, WM_MOVE},
                   {window, WM_SHOWWINDOW, TRUE},
                   {window, WM_ACTIVATE, WA_ACTIVE}});
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 10);
  // The top at 20 plus the height of 50.
  EXPECT_EQ(rect.bottom, 70);
  GetClientRect(window, &rect);
  EXPECT_EQ(rect.right, 100);
  EXPECT_TRUE(IsWindowVisible(window));
  // The four zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE, so hiding leaves the place
  // and size alone.
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
  EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(WindowLifecycleTest, ShowingLogsTheWindowOnceAndReportsTheEarlierState) {
  HWND window = make_window(u"Shown");
  // The result is whether the window was visible before the call, not whether the call worked:
  // false at first, then true, and true again when it is hidden.
  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  EXPECT_TRUE(ShowWindow(window, SW_SHOW));
  std::vector<std::string> shown = log_lines("window.show");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("\"class\":\"RecorderClass\",\"title\":\"Shown\""), std::string::npos)
      << shown[0];
  EXPECT_TRUE(ShowWindow(window, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(window));
  // Succeeds for a hidden window too.
  EXPECT_TRUE(UpdateWindow(window));
}

TEST_F(WindowLifecycleTest, EnableWindowReportsAndAnnouncesChanges) {
  HWND window = make_window(u"Enabled");
  seen.clear();
  // The result tells whether the window was disabled before, so FALSE here is no failure. Three
  // calls change the state twice and send two messages.
  EXPECT_FALSE(EnableWindow(window, FALSE));  // was enabled
  EXPECT_FALSE(IsWindowEnabled(window));
  EXPECT_TRUE(EnableWindow(window, FALSE));  // was disabled; no change, no message
  EXPECT_TRUE(EnableWindow(window, TRUE));
  EXPECT_TRUE(IsWindowEnabled(window));
  expect_sequence({{window, WM_ENABLE, FALSE}, {window, WM_ENABLE, TRUE}});
}

TEST_F(WindowLifecycleTest, WindowLongsKeepPointersAndExtraBytes) {
  HWND window = make_window(u"Longs", WS_VISIBLE);
  int state = 0;
  auto pointer = reinterpret_cast<LONG_PTR>(&state);
  // The setter returns the earlier value, which is 0 for a slot not yet written. The value is a
  // LONG_PTR, wide enough for a whole pointer.
  EXPECT_EQ(SetWindowLongW(window, GWL_USERDATA, pointer), 0);
  EXPECT_EQ(GetWindowLongW(window, GWL_USERDATA), pointer);
  EXPECT_EQ(SetWindowLongW(window, 0, 7), 0);
  EXPECT_EQ(SetWindowLongW(window, sizeof(LONG_PTR), pointer), 0);
  EXPECT_EQ(GetWindowLongW(window, 0), 7);
  EXPECT_EQ(GetWindowLongW(window, sizeof(LONG_PTR)), pointer);
  // Offsets count bytes: the two slots start at 0 and sizeof(LONG_PTR), and this is the first
  // offset past them. As 0 could also be a stored value, the last error is what tells the failure.
  EXPECT_EQ(GetWindowLongW(window, 2 * sizeof(LONG_PTR)), 0) << "beyond cbWndExtra";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE, 0);

  // Subclassing: a new procedure sees the messages and hands them to the old one.
  static WNDPROC previous = nullptr;
  static int subclass_calls = 0;
  // A static is initialised once per process, so the count is set back in case the test runs
  // again.
  subclass_calls = 0;
  // A lambda must capture nothing to become a WNDPROC, hence the static variables it works with.
  WNDPROC subclass = [](HWND target, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    ++subclass_calls;
    return CallWindowProcW(previous, target, message, wparam, lparam);
  };
  // The old procedure must be stored before the next message arrives, as the new one calls it for
  // every message.
  previous = reinterpret_cast<WNDPROC>(
      SetWindowLongW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclass)));
  answers[WM_APP] = 5;
  // The 5 comes from the recorder's answers, so the call went through the new procedure and on to
  // the old one.
  EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 5);
  EXPECT_EQ(subclass_calls, 1);
}

TEST_F(WindowLifecycleTest, WindowTextGoesThroughTheWindowProcedure) {
  HWND window = make_window(u"Before");
  seen.clear();
  ASSERT_TRUE(SetWindowTextW(window, u"После"));
  // Room for three characters and the terminator: the five-letter title is cut to three, and the
  // count returned leaves out the terminator. WM_GETTEXT carries the full buffer size, 4.
  WCHAR text[4];
  EXPECT_EQ(GetWindowTextW(window, text, 4), 3);
  EXPECT_EQ(std::u16string(text), u"Пос");
  EXPECT_EQ(GetWindowTextLengthW(window), 5);
  expect_sequence({{window, WM_SETTEXT}, {window, WM_GETTEXT, 4u}, {window, WM_GETTEXTLENGTH}});
  // A null class name matches by title alone, and the old title must no longer find the window.
  EXPECT_EQ(FindWindowW(nullptr, u"После"), window);
  EXPECT_EQ(FindWindowW(nullptr, u"Before"), nullptr);
}

}  // namespace
}  // namespace corv::testing
