// The general settings dialog and the colour dialog over the main window: what opens
// selected, what OK takes, what cancel keeps, the colour reaching the face at once, the
// colour dialog's brushes, and the main window's command saving and closing the manager.
#include "app/dialogs/general_settings_dialog.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "app/dialogs/color_dialog.h"
#include "app/dialogs/dialog_frame.h"
#include "app/resources/command_ids.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/general_settings_ids.h"
#include "app/shell/clock_face.h"
#include "app/shell/main_commands.h"
#include "app/shell/program_state.h"
#include "app/shell/ring_fixture.h"
#include "core/settings_store.h"
#include "corv/controls.h"
#include "corv/gdi.h"

namespace corv::testing {
namespace {

class GeneralSettingsDialogTest : public RingTest {
 protected:
  void SetUp() override {
    RingTest::SetUp();
    Settings._24HourTime = 1;
    Settings.ShowITime = 0;
    Settings.MaxTime = 5;
    Settings.Color = RGB(255, 255, 0);
    SaveSettings();
  }

  // Some pixel of the hour's units cell (always a lit digit) has the colour.
  bool digit_shows(COLORREF colour) const {
    const RECT& cell = ClockFace.Cells[CellHourUnits];
    for (LONG y = cell.top; y < cell.bottom; ++y) {
      for (LONG x = cell.left; x < cell.right; ++x) {
        if (pixel(x, y) == colour) return true;
      }
    }
    return false;
  }

  INT_PTR run_dialog(std::vector<std::function<bool()>> script) {
    run_steps(std::move(script));
    return RunDialogTemplate(DialogGeneralSettings, MainWindow, GeneralSettingsDialog);
  }
};

HWND general() { return FindWindowW(u"Dialog", u"Настройки"); }
HWND colours() { return FindWindowW(u"Dialog", u"Выберите Цвет"); }

LRESULT send(int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendDlgItemMessageW(general(), id, message, wparam, lparam);
}

// Posted, so that a dialog it opens runs its loop outside the step.
bool post_command(HWND dialog, int id) {
  if (dialog == nullptr) return false;
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  return true;
}

std::u16string selected_minutes() {
  LRESULT index = send(MaxTimeListId, LB_GETCURSEL);
  if (index == LB_ERR) return u"none";
  WCHAR text[16] = {};
  send(MaxTimeListId, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

bool checked(int id) { return IsDlgButtonChecked(general(), id) == BST_CHECKED; }

// The switches and the longest ring open as stored; a longest ring that is not one of the
// seven choices opens on the first, "1".
TEST_F(GeneralSettingsDialogTest, OpensWithTheStoredSettings) {
  struct Row {
    BOOL twenty_four_hour, internet_time;
    DWORD max_time;
    const char16_t* minutes_shown;
  };
  const Row rows[] = {
      {1, 0, 10, u"10"}, {0, 1, 7, u"1"}, {1, 1, 30, u"30"},
      {0, 0, 1, u"1"},   {1, 0, 0, u"1"}, {0, 0, 20, u"20"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("MaxTime " + std::to_string(row.max_time));
    Settings._24HourTime = row.twenty_four_hour;
    Settings.ShowITime = row.internet_time;
    Settings.MaxTime = row.max_time;
    INT_PTR result = run_dialog({[&] {
      if (general() == nullptr) return false;
      EXPECT_EQ(checked(TwentyFourHourCheckId), row.twenty_four_hour == 1);
      EXPECT_EQ(checked(InternetTimeCheckId), row.internet_time == 1);
      EXPECT_EQ(send(MaxTimeListId, LB_GETCOUNT), 7);
      EXPECT_EQ(selected_minutes(), row.minutes_shown);
      return post_command(general(), IDCANCEL);
    }});
    EXPECT_EQ(result, IDCANCEL);
  }
}

// OK takes the switches and the chosen minutes; no entry chosen stores 5. Cancel takes
// nothing of the same changes.
TEST_F(GeneralSettingsDialogTest, OkTakesTheControlsAndCancelTakesNothing) {
  struct Row {
    bool twenty_four_hour, internet_time;
    int entry;  // -1: none selected
    int ending;
    BOOL twenty_four_hour_kept, internet_time_kept;
    DWORD max_time_kept;
  };
  const Row rows[] = {
      {false, true, 4, IDOK, 0, 1, 15},    {true, false, 6, IDOK, 1, 0, 30},
      {true, true, -1, IDOK, 1, 1, 5},     {false, true, 0, IDOK, 0, 1, 1},
      {false, true, 4, IDCANCEL, 1, 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("entry " + std::to_string(row.entry) + " ending " + std::to_string(row.ending));
    Settings._24HourTime = 1;
    Settings.ShowITime = 0;
    Settings.MaxTime = 2;
    Settings.ShowIconFlag = TRUE;
    INT_PTR result = run_dialog({[&] {
      if (general() == nullptr) return false;
      CheckDlgButton(general(), TwentyFourHourCheckId,
                     row.twenty_four_hour ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(general(), InternetTimeCheckId,
                     row.internet_time ? BST_CHECKED : BST_UNCHECKED);
      send(MaxTimeListId, LB_SETCURSEL, static_cast<WPARAM>(row.entry));
      return post_command(general(), row.ending);
    }});
    EXPECT_EQ(result, row.ending);
    EXPECT_EQ(Settings._24HourTime, row.twenty_four_hour_kept);
    EXPECT_EQ(Settings.ShowITime, row.internet_time_kept);
    EXPECT_EQ(Settings.MaxTime, row.max_time_kept);
    EXPECT_EQ(Settings.ShowIconFlag, row.ending == IDOK ? FALSE : TRUE);
  }
}

// Each button answers its own colour; the first, a middle one and the white one, by id.
TEST_F(GeneralSettingsDialogTest, ColourButtonsAnswerTheirColours) {
  const struct {
    int id;
    INT_PTR colour;
  } rows[] = {{1091, 0x231BEC}, {1099, 0xEFAE00}, {1105, 0x505050},
              {1106, 0xFFFFFF}, {IDCANCEL, 0},    {IDOK, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE("button " + std::to_string(row.id));
    run_steps({[&] { return post_command(colours(), row.id); }});
    EXPECT_EQ(RunDialogTemplate(DialogColor, MainWindow, ColorDialog), row.colour);
  }
}

// Each of the sixteen is painted as a block of its colour, from a brush of its own.
TEST_F(GeneralSettingsDialogTest, ColourButtonsArePaintedInTheirColours) {
  run_steps({[&] {
    if (colours() == nullptr) return false;
    HDC context = CreateCompatibleDC(nullptr);
    for (const ColorTableRow& row : ColorTable) {
      SCOPED_TRACE("button " + std::to_string(row.ButtonId));
      HWND button = GetDlgItem(colours(), row.ButtonId);
      EXPECT_NE(button, nullptr);
      SetBkColor(context, RGB(1, 2, 3));
      LRESULT brush = SendMessageW(colours(), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(context),
                                   reinterpret_cast<LPARAM>(button));
      EXPECT_NE(brush, 0);
      EXPECT_EQ(brush, reinterpret_cast<LRESULT>(row.Brush));
      EXPECT_EQ(GetBkColor(context), row.Color);
    }
    DeleteDC(context);
    return post_command(colours(), IDCANCEL);
  }});
  RunDialogTemplate(DialogColor, MainWindow, ColorDialog);
}

// Every showing makes sixteen brushes and deletes them when it ends, however it ends.
TEST_F(GeneralSettingsDialogTest, EachShowingDeletesItsBrushes) {
  for (int ending : {1091, IDCANCEL, 1106, IDOK}) {
    SCOPED_TRACE("ending " + std::to_string(ending));
    std::vector<HBRUSH> made;
    run_steps({[&] {
      if (colours() == nullptr) return false;
      for (const ColorTableRow& row : ColorTable) made.push_back(row.Brush);
      return post_command(colours(), ending);
    }});
    RunDialogTemplate(DialogColor, MainWindow, ColorDialog);
    ASSERT_EQ(made.size(), std::size(ColorTable));
    for (HBRUSH brush : made) {
      ASSERT_NE(brush, nullptr);
      // A brush already deleted cannot be deleted again.
      EXPECT_FALSE(DeleteObject(brush));
    }
  }
}

// The white button recolours the face while the settings dialog is still open, and a
// cancel of the settings afterwards keeps it; cancelling the colour dialog changes nothing.
TEST_F(GeneralSettingsDialogTest, PickedColourReachesTheFaceAtOnce) {
  const struct {
    int colour_button;
    COLORREF colour_after;
  } rows[] = {
      {1106, RGB(255, 255, 255)}, {1091, RGB(0xEC, 0x1B, 0x23)}, {IDCANCEL, RGB(255, 255, 0)}};
  for (const auto& row : rows) {
    SCOPED_TRACE("button " + std::to_string(row.colour_button));
    Settings.Color = RGB(255, 255, 0);
    LoadClockFace(ProgramInstance);
    repaint();
    ASSERT_TRUE(digit_shows(RGB(255, 255, 0)));
    INT_PTR result = run_dialog({
        [&] { return post_command(general(), ChooseColorButtonId); },
        [&] { return post_command(colours(), row.colour_button); },
        [&] {
          if (colours() != nullptr || general() == nullptr) return false;
          EXPECT_EQ(Settings.Color, row.colour_after);
          pump();
          EXPECT_TRUE(digit_shows(row.colour_after));
          if (row.colour_after != RGB(255, 255, 0)) {
            EXPECT_FALSE(digit_shows(RGB(255, 255, 0)));
          }
          return post_command(general(), IDCANCEL);
        },
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Settings.Color, row.colour_after);
  }
}

// The main window's command: OK saves every setting and closes a resident manager; cancel
// saves nothing and leaves the manager running.
TEST_F(GeneralSettingsDialogTest, CommandSavesAndClosesTheManagerOnOkOnly) {
  static int closes = 0;
  WNDCLASSW manager_class{};
  manager_class.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam,
                                 LPARAM lparam) -> LRESULT {
    if (message == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  };
  manager_class.lpszClassName = u"Corvmgr";
  RegisterClassW(&manager_class);
  HWND manager = CreateWindowExW(0, u"Corvmgr", u"Corvmgr", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr, nullptr);
  for (int ending : {IDCANCEL, IDOK}) {
    SCOPED_TRACE("ending " + std::to_string(ending));
    closes = 0;
    Settings.MaxTime = 5;
    SaveSettings();
    run_steps({[&] {
      if (general() == nullptr) return false;
      send(MaxTimeListId, LB_SETCURSEL, 0);
      return post_command(general(), ending);
    }});
    RunMainCommand(MainWindow, CommandGeneralSettings);
    LoadSettings();
    EXPECT_EQ(Settings.MaxTime, ending == IDOK ? 1u : 5u);
    EXPECT_EQ(closes, ending == IDOK ? 1 : 0);
  }
  DestroyWindow(manager);
  UnregisterClassW(u"Corvmgr", nullptr);
}

}  // namespace
}  // namespace corv::testing
