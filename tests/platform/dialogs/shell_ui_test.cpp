// The shell's calls: full-screen dialogs, soft-key bars from the program's bar resources
// with F1, F2 and taps, the main window's popup menus, and the Back key.
#include <gtest/gtest.h>

#include "display/screen.h"
#include "platform/dialogs/dialogs_fixture.h"
#include "window/menu_system.h"

namespace corv::testing {
namespace {

// Drives soft-key bars and their menus with key presses and taps, and checks which commands reach
// the window. In the dialog tests on_init usually builds the bar during WM_INITDIALOG, queued
// steps act inside the modal loop, and open_dialog returns after EndDialog. The main window tests
// have no such loop and pump messages themselves. Messages of both kinds gather in the shared list
// seen, which commands_to filters by window.
constexpr COLORREF GrayedText = RGB(128, 128, 128);
// The bar takes y 294 to 320, so the left key spans x 0 to 120 and the right key 120 to 240.
constexpr RECT LeftKey{0, MenuBarArea.top, ScreenWidth / 2, ScreenHeight};
constexpr RECT RightKey{ScreenWidth / 2, MenuBarArea.top, ScreenWidth, ScreenHeight};

// The size is a parameter because SHCreateMenuBar checks it; fields not set here stay zero.
SHMENUBARINFO bar_info(HWND parent, UINT resource, DWORD size = sizeof(SHMENUBARINFO)) {
  SHMENUBARINFO info{};
  info.cbSize = size;
  info.hwndParent = parent;
  info.nToolBarId = resource;
  return info;
}

void press(WPARAM key) {
  display::key_event(key, true, false);
  display::key_event(key, false, false);
}

// Makes the dialog full screen with a bar from the resource; the bar's window, or null.
HWND full_screen_with_bar(HWND dialog, UINT resource) {
  // Null covers both failures, since no bar is tried when SHInitDialog refuses. The mask must be
  // SHIDIM_FLAGS: a mask of 0 is refused, as the next test shows.
  SHINITDLGINFO full_screen{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  if (!SHInitDialog(&full_screen)) return nullptr;
  SHMENUBARINFO info = bar_info(dialog, resource, 36);
  return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
}

// LOWORD keeps the command id and drops the notification code. Only the handle's value is
// compared, so this also works after the window has been destroyed.
std::vector<WORD> commands_to(HWND window) {
  std::vector<WORD> commands;
  for (const SeenMessage& message : WindowTest::seen) {
    if (message.window == window && message.message == WM_COMMAND) {
      commands.push_back(LOWORD(message.wparam));
    }
  }
  return commands;
}

TEST_F(DialogTest, InitDialogMakesTheDialogFillTheAreaBetweenTheBars) {
  RECT rect{};
  // Starts as TRUE so that the check fails if on_init never ran.
  BOOL bad_mask = TRUE;
  on_init = [&](HWND window) {
    SHINITDLGINFO wrong{0, window, SHIDIF_SIZEDLGFULLSCREEN};
    bad_mask = SHInitDialog(&wrong);
    SHINITDLGINFO full_screen{SHIDIM_FLAGS, window, SHIDIF_SIZEDLGFULLSCREEN};
    EXPECT_TRUE(SHInitDialog(&full_screen));
    GetWindowRect(window, &rect);
    EndDialog(window, IDOK);
  };
  open_dialog(PlainDialog);
  EXPECT_FALSE(bad_mask);
  EXPECT_TRUE(same_rect(rect, ClientArea)) << describe(rect);
  SHINITDLGINFO not_a_dialog{SHIDIM_FLAGS, make_window(u"Main"), SHIDIF_SIZEDLGFULLSCREEN};
  EXPECT_FALSE(SHInitDialog(&not_a_dialog));
}

TEST_F(DialogTest, CreateMenuBarChecksTheRecordAndTheResource) {
  HWND main = make_window(u"Main", WS_VISIBLE);
  struct Case {
    DWORD size;
    UINT resource;
    bool made;
  };
  // The first two rows both make a bar for the same parent, so a second bar there must succeed
  // too. The last row has an accepted size and fails only by its resource.
  const Case cases[] = {{sizeof(SHMENUBARINFO), 318, true},
                        {36, 318, true},
                        {0, 318, false},
                        {40, 318, false},
                        {36, 999, false}};
  for (const Case& row : cases) {
    SHMENUBARINFO info = bar_info(main, row.resource, row.size);
    EXPECT_EQ(SHCreateMenuBar(&info) != FALSE, row.made) << row.size << " " << row.resource;
    EXPECT_EQ(info.hwndMB != nullptr, row.made) << row.size << " " << row.resource;
  }
  SHMENUBARINFO no_parent = bar_info(nullptr, 318);
  EXPECT_FALSE(SHCreateMenuBar(&no_parent));
}

TEST_F(DialogTest, SnoozeBarShowsItsLabelsAndTheSoftKeysSendItsCommands) {
  HWND bar = nullptr;
  on_init = [&](HWND window) { bar = full_screen_with_bar(window, 318); };
  // The right key's command 2 equals IDCANCEL and ends the dialog. Command 1 is only recorded,
  // which keeps the dialog open for the second step.
  on_message = [](HWND window, UINT message, WPARAM wparam, LPARAM) {
    if (window == DialogTest::dialog && message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) {
      EndDialog(window, IDCANCEL);
    }
  };
  int white_left = 0;
  int white_right = 0;
  run_steps({
      [&] {
        ASSERT_NE(bar, nullptr);
        menus::MenuBar* state = menus::find_menu_bar(bar);
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(state->description.buttons.size(), 2u);
        EXPECT_EQ(state->description.buttons[0].label, u"Подремать");
        EXPECT_EQ(state->description.buttons[1].label, u"Стоп");
        EXPECT_EQ(state->description.buttons[0].command, 1u);
        EXPECT_EQ(state->description.buttons[1].command, 2u);
        auto menu = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0));
        EXPECT_EQ(GetMenuItemCount(menu), 2);
        EXPECT_EQ(GetMenuItemID(menu, 0), 1u);
        // Both halves of the bar carry a label.
        white_left = count_other_pixels(LeftKey, display::menu_bar_colour());
        white_right = count_other_pixels(RightKey, display::menu_bar_colour());
        press(VK_F1);
      },
      [&] {
        // A disabled key does nothing.
        SendMessageW(bar, TB_ENABLEBUTTON, 1, MAKELPARAM(FALSE, 0));
        // TB_ENABLEBUTTON names the button by its command, 1, not by its index. This second F1
        // must add nothing, so the commands expected at the end are 1, 2 and not 1, 1, 2.
        press(VK_F1);
        press(VK_F2);
      },
  });
  EXPECT_EQ(open_dialog(PlainDialog), IDCANCEL);
  EXPECT_GT(white_left, 20);
  EXPECT_GT(white_right, 20);
  EXPECT_EQ(commands_to(dialog), (std::vector<WORD>{1, 2}));
  // With the dialog gone the bar is gone from the screen.
  EXPECT_EQ(count_other_pixels(MenuBarArea, display::menu_bar_colour()), 0);
  EXPECT_FALSE(IsWindow(bar));
}

TEST_F(DialogTest, TappingASoftKeySendsItsCommand) {
  on_init = [&](HWND window) { full_screen_with_bar(window, 313); };
  on_message = [](HWND window, UINT message, WPARAM wparam, LPARAM) {
    // The dialog ends with the command's own id, so its result tells which key the tap hit.
    if (window == DialogTest::dialog && message == WM_COMMAND) EndDialog(window, LOWORD(wparam));
  };
  run_steps({[] {
    display::present_now();
    // The point is (60, 307), the middle of the left key: 240 / 4 across, and 294 + 13 down.
    tap(POINT{ScreenWidth / 4, MenuBarArea.top + BarHeight / 2});
  }});
  EXPECT_EQ(open_dialog(PlainDialog), IDOK);
}

TEST_F(DialogTest, BackKeyComesAsHotKeyAndGoesOnToTheFocusControl) {
  HWND child = nullptr;
  // Answering FALSE to WM_INITDIALOG keeps the dialog manager from moving the focus, so the
  // SetFocus below stands.
  init_answer = FALSE;
  on_init = [&](HWND window) {
    full_screen_with_bar(window, 313);
    child = GetDlgItem(window, RecorderChildId);
    SetFocus(child);
  };
  on_message = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The high word of lparam holds the key and the low word the modifiers. The test ignores the
    // modifiers, so the release is passed on as well and gives the child its WM_KEYUP.
    if (window == DialogTest::dialog && message == WM_HOTKEY &&
        HIWORD(static_cast<uintptr_t>(lparam)) == VK_ESCAPE) {
      SHSendBackToFocusWindow(message, wparam, lparam);
    }
  };
  run_steps({[] { press(VK_ESCAPE); }, [] { EndDialog(DialogTest::dialog, IDOK); }});
  EXPECT_EQ(open_dialog(ControlsDialog), IDOK);
  std::vector<LPARAM> hot_keys;
  for (const SeenMessage& message : seen) {
    if (message.window == dialog && message.message == WM_HOTKEY)
      hot_keys.push_back(message.lparam);
  }
  EXPECT_EQ(hot_keys,
            (std::vector<LPARAM>{MAKELPARAM(0, VK_ESCAPE), MAKELPARAM(MOD_KEYUP, VK_ESCAPE)}));
  EXPECT_TRUE(commands_to(dialog).empty()) << "Back does not cancel a dialog with a bar";
  // Leaves just the child's key messages for the exact sequence below. It must come after the
  // checks above, which read records that this erases.
  std::erase_if(seen, [&](const SeenMessage& message) {
    return message.window != child || (message.message != WM_KEYDOWN &&
                                       message.message != WM_CHAR && message.message != WM_KEYUP);
  });
  expect_sequence(
      {{child, WM_KEYDOWN, VK_BACK}, {child, WM_CHAR, VK_BACK}, {child, WM_KEYUP, VK_BACK}});
}

TEST_F(DialogTest, WithoutABarEscapeCancelsAndEnterPressesTheDefaultButton) {
  // The handler ends the dialog with the id of the first command, so the result shows what the key
  // was turned into.
  const std::pair<WPARAM, INT_PTR> cases[] = {{VK_ESCAPE, IDCANCEL}, {VK_RETURN, IDOK}};
  on_message = [](HWND window, UINT message, WPARAM wparam, LPARAM) {
    if (window == DialogTest::dialog && message == WM_COMMAND) EndDialog(window, LOWORD(wparam));
  };
  for (const auto& [key, result] : cases) {
    // No focus control: Enter goes to the default push button, OK here.
    init_answer = FALSE;
    run_steps({[key = key] { press(key); }});
    EXPECT_EQ(open_dialog(PlainDialog), result) << key;
  }
}

// The main window with the soft-key flavour's bar 232: its popups set their items on
// WM_INITMENUPOPUP as the main window does in sleep mode.
class MainMenuTest : public DialogTest {
 protected:
  MainMenuTest() {
    main_ = make_window(u"Corvane", WS_VISIBLE);
    SHMENUBARINFO info = bar_info(main_, 232, 36);
    EXPECT_TRUE(SHCreateMenuBar(&info));
    bar_ = info.hwndMB;
    // wparam is the popup's menu and the low word of lparam its position in the parent menu. The
    // message comes before the popup is drawn, so the gray and the check mark set here are already
    // visible when the tests count pixels.
    on_message = [this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
      if (window != main_ || message != WM_INITMENUPOPUP) return;
      popups_.push_back({reinterpret_cast<HMENU>(wparam), LOWORD(static_cast<uintptr_t>(lparam))});
      EnableMenuItem(reinterpret_cast<HMENU>(wparam), 40030, MF_BYCOMMAND | MF_GRAYED);
      CheckMenuItem(reinterpret_cast<HMENU>(wparam), 40016, MF_BYCOMMAND | MF_CHECKED);
    };
  }

  HMENU bar_menu() const {
    return reinterpret_cast<HMENU>(SendMessageW(bar_, SHCMBM_GETMENU, 0, 0));
  }
  // Runs the steps and waits until the menu is closed again.
  void drive(std::vector<std::function<void()>> steps) {
    // Both conditions are needed: no popup is open before the first step has run either, so that
    // test alone would end the wait at once. The flag is captured by reference and must live until
    // pumping ends.
    bool finished = false;
    steps.push_back([&finished] { finished = true; });
    run_steps(std::move(steps));
    EXPECT_TRUE(pump_until([&] { return finished && menus::open_popup_window() == nullptr; }));
  }

  HWND main_ = nullptr;
  HWND bar_ = nullptr;
  std::vector<std::pair<HMENU, WORD>> popups_;
};

TEST_F(MainMenuTest, MenuKeyOpensItsPopupWithGrayedAndCheckedItemsAndEnterChooses) {
  RECT popup_rect{};
  int grey = 0;
  int checks = 0;
  drive({
      [] { press(VK_F2); },
      [&] {
        HWND popup = menus::open_popup_window();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(GetActiveWindow(), popup);
        // A popup opened by key starts with its first item selected; the Down presses below count
        // from there.
        EXPECT_EQ(menus::popup_selection(popup), 0);
        GetWindowRect(popup, &popup_rect);
        paint_now(popup);
        grey = count_pixels(popup_rect, GrayedText);
        // The check column, where only 40016 has a mark: black text, antialiased on white
        // (the selected first item is blue, the separators light grey).
        checks = count_dark_grey(RECT{popup_rect.left + 1, popup_rect.top + 1, popup_rect.left + 18,
                                      popup_rect.bottom - 1});
        // Down skips the separator; Enter on the grayed item does nothing.
        press(VK_DOWN);
        press(VK_DOWN);
        press(VK_RETURN);
      },
      [] {
        // Two Downs from 0 give 4, so the two entries passed over still count in the index. A
        // popup still open here also shows that Enter on the grayed item did not close it.
        EXPECT_EQ(menus::popup_selection(menus::open_popup_window()), 4);
        press(VK_DOWN);
        press(VK_RETURN);
      },
  });
  // One message only: choosing an item must not announce the popup again. ASSERT, because the next
  // lines index the list.
  ASSERT_EQ(popups_.size(), 1u);
  EXPECT_EQ(popups_[0].first, GetSubMenu(bar_menu(), 1));
  EXPECT_EQ(popups_[0].second, 1);
  EXPECT_EQ(commands_to(main_), (std::vector<WORD>{40018}));
  // Above the right soft key, on the bar.
  EXPECT_EQ(popup_rect.right, ScreenWidth);
  EXPECT_EQ(popup_rect.bottom, MenuBarArea.top);
  EXPECT_GT(grey, 10);
  EXPECT_GT(checks, 3);
  // The item was grayed through the popup's handle and is found here through the bar's menu, so
  // both reach the same item.
  EXPECT_EQ(GetMenuState(bar_menu(), 40030, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetActiveWindow(), main_);
}

TEST_F(MainMenuTest, NestedPopupOpensWithItsOwnInitMenuPopup) {
  // Each key that opens a popup has its own step, because the next step runs only after the
  // messages posted by the previous one are handled.
  drive({
      [] { press(VK_F1); },
      [] { press(VK_RETURN); },  // "Послушать и спать"
      [] {
        press(VK_DOWN);  // past the separator to 40024
        press(VK_RETURN);
      },
  });
  HMENU tools = GetSubMenu(bar_menu(), 0);
  ASSERT_EQ(popups_.size(), 2u);
  // Both positions are 0, but in different menus: the outer popup's in the bar, the nested one's
  // in the outer popup. The outer one is announced first.
  EXPECT_EQ(popups_[0], std::make_pair(tools, WORD{0}));
  EXPECT_EQ(popups_[1], std::make_pair(GetSubMenu(tools, 0), WORD{0}));
  EXPECT_EQ(commands_to(main_), (std::vector<WORD>{40024}));
}

TEST_F(MainMenuTest, EscapeOrATapOutsideClosesThePopupWithoutACommand) {
  drive({[] { press(VK_F2); }, [] { press(VK_ESCAPE); }});
  // The point (5, 31) lies near the top left, away from this popup, which sits against the right
  // edge just above the bar.
  drive({[] { press(VK_F2); }, [] { tap(POINT{5, ClientArea.top + 5}); }});
  // One for each run, which proves that a popup did open before it was closed.
  EXPECT_EQ(popups_.size(), 2u);
  EXPECT_TRUE(commands_to(main_).empty());
  EXPECT_EQ(GetActiveWindow(), main_);
}

TEST_F(DialogTest, OlderFlavourBarTakesToolbarButtonsAndTooltips) {
  HWND main = make_window(u"Corvane", WS_VISIBLE);
  SHMENUBARINFO info = bar_info(main, 172, 36);
  ASSERT_TRUE(SHCreateMenuBar(&info));
  LPCWSTR tooltips[] = {u"", u"", u"Отменить", u"Settings"};
  EXPECT_TRUE(SendMessageW(info.hwndMB, TB_SETTOOLTIPS, 4, reinterpret_cast<LPARAM>(tooltips)));
  TBBUTTON buttons[3] = {};
  buttons[0] = TBBUTTON{-1, 0, 0, TBSTYLE_SEP, {}, 0, 0};
  buttons[1] = TBBUTTON{0, 40005, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0};
  buttons[2] = TBBUTTON{1, 40002, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0};
  EXPECT_TRUE(SendMessageW(info.hwndMB, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons)));
  // Two buttons from the resource and the three added, with the separator counted. The added ones
  // take indices 2 to 4, so 40002 is at index 4 below.
  EXPECT_EQ(SendMessageW(info.hwndMB, TB_BUTTONCOUNT, 0, 0), 5);
  EXPECT_TRUE(SendMessageW(info.hwndMB, TB_ISBUTTONENABLED, 40002, 0));
  // Tapping a toolbar button sends its command.
  display::present_now();
  menus::MenuBar* state = menus::find_menu_bar(info.hwndMB);
  ASSERT_NE(state, nullptr);
  const RECT& place = state->description.buttons[4].place;
  // An empty place would mean that the button was not laid out, and the tap would miss it.
  ASSERT_GT(place.right, place.left);
  tap(POINT{(place.left + place.right) / 2, MenuBarArea.top + BarHeight / 2});
  // No modal loop runs here, so the tap's messages must be pumped before the commands are read.
  pump();
  EXPECT_EQ(commands_to(main), (std::vector<WORD>{40002}));
}

}  // namespace
}  // namespace corv::testing
