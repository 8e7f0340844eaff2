// The TimeSpinner in the snooze dialog: each button steps its own field once and wraps it
// within its range without carrying into the next; only a click counts; a number of
// minutes shows as hours (at most 23), tens and minutes, and reads back.
#include "app/dialogs/time_spinner.h"

#include <gtest/gtest.h>

#include "app/dialogs/spinner_dialog_fixture.h"
#include "app/resources/command_ids.h"
#include "app/resources/time_spinner_ids.h"
#include "core/settings_store.h"
#include "corv/controls.h"

namespace corv::testing {
namespace {

// The opening values sit at both ends of each field's range and in its middle, so a carry into the
// neighbouring field would show in the text.
TEST_F(SpinnerDialogTest, EachButtonStepsAndWrapsItsOwnField) {
  struct Row {
    DWORD opening;  // minutes
    int button;
    const char* shown;
  };
  // For example, 59 opens as 0:59; minutes up turns the 9 into 0 and leaves the tens at 5, giving
  // 0:50, not 1:00. Likewise 60 + 50 opens as 1:50, and tens up wraps 5 to 0 while the hour stays
  // 1.
  const Row rows[] = {
      {0, SpinnerHoursDownId, "23:00"},
      {23 * 60, SpinnerHoursUpId, "0:00"},
      {5 * 60, SpinnerHoursUpId, "6:00"},
      {5 * 60, SpinnerHoursDownId, "4:00"},
      {50, SpinnerTensUpId, "0:00"},
      {0, SpinnerTensDownId, "0:50"},
      {20, SpinnerTensUpId, "0:30"},
      {20, SpinnerTensDownId, "0:10"},
      {9, SpinnerMinutesUpId, "0:00"},
      {0, SpinnerMinutesDownId, "0:09"},
      {59, SpinnerMinutesUpId, "0:50"},
      {60 + 50, SpinnerTensUpId, "1:00"},
      {23 * 60 + 59, SpinnerHoursUpId, "0:59"},
  };
  std::vector<std::string> shown;
  run_command(CommandSnoozeTime, {[&] {
                // Without a dialog there is nothing to click, so the step reports that it is not
                // done.
                if (open_dialog() == nullptr) return false;
                for (const Row& row : rows) {
                  // Setting the value anew for each row keeps the click of the row before out of
                  // the result.
                  SetTimeSpinnerMinutes(open_dialog(), row.opening);
                  click(row.button);
                  shown.push_back(spinner_shown());
                }
                command(IDCANCEL);
                return true;
              }});
  // The sizes must agree before the loop indexes both; a step that never ran would leave the
  // results empty.
  ASSERT_EQ(shown.size(), std::size(rows));
  for (size_t index = 0; index < std::size(rows); ++index) {
    EXPECT_EQ(shown[index], rows[index].shown)
        << "from " << rows[index].opening << " minutes, button " << rows[index].button;
  }
}

// Any other notification of a spinner button (focus, a double tap) steps nothing; clicks
// add up one step each.
TEST_F(SpinnerDialogTest, OnlyClicksStepAndEachStepsOnce) {
  // Focus gained, focus lost, a double click.
  constexpr WORD OtherNotifications[] = {6, 7, 5};
  std::string after_others;
  std::string after_clicks;
  run_command(CommandSnoozeTime, {[&] {
                if (open_dialog() == nullptr) return false;
                SetTimeSpinnerMinutes(open_dialog(), 0);
                for (WORD code : OtherNotifications) {
                  // Starting from 0:00, a single wrong step would show: hours or tens would leave
                  // 0 upwards, and minutes down would wrap to 9.
                  for (int button : {SpinnerHoursUpId, SpinnerTensUpId, SpinnerMinutesDownId}) {
                    command(button, code);
                  }
                }
                after_others = spinner_shown();
                // Three clicks take the hours from 0 to 3; the two on tens down go from 0 round to
                // 5 and then to 4, hence 3:40.
                for (int times = 0; times < 3; ++times) click(SpinnerHoursUpId);
                click(SpinnerTensDownId);
                click(SpinnerTensDownId);
                after_clicks = spinner_shown();
                command(IDCANCEL);
                return true;
              }});
  EXPECT_EQ(after_others, "0:00");
  EXPECT_EQ(after_clicks, "3:40");
}

TEST_F(SpinnerDialogTest, MinutesShowAsHoursTensAndMinutesAndReadBack) {
  struct Row {
    DWORD minutes;
    const char* shown;
    DWORD read_back;
  };
  // 2000 minutes are 33 hours and 20 minutes: the hours are held at 23, the 20 stays, and 23 * 60
  // + 20 = 1400 is read back. The largest DWORD leaves 15 when divided by 60, so it shows 23:15;
  // taken as a signed number it would be -1.
  const Row rows[] = {
      {0, "0:00", 0},
      {15, "0:15", 15},
      {60, "1:00", 60},
      {TimeSpinnerMaxMinutes, "23:59", TimeSpinnerMaxMinutes},
      // Beyond the largest value the hours stop at 23; the minutes are the value's.
      {1440, "23:00", 23 * 60},
      {2000, "23:20", 23 * 60 + 20},
      {0xFFFFFFFFu, "23:15", 23 * 60 + 15},
  };
  std::vector<std::pair<std::string, DWORD>> results;
  run_command(CommandSnoozeTime, {[&] {
                if (open_dialog() == nullptr) return false;
                for (const Row& row : rows) {
                  SetTimeSpinnerMinutes(open_dialog(), row.minutes);
                  // Text and number are both taken before the next row overwrites the fields.
                  // Neither call changes the spinner, so their order within the expression does
                  // not matter.
                  results.emplace_back(spinner_shown(), ReadTimeSpinnerMinutes(open_dialog()));
                }
                command(IDCANCEL);
                return true;
              }});
  ASSERT_EQ(results.size(), std::size(rows));
  for (size_t index = 0; index < std::size(rows); ++index) {
    SCOPED_TRACE(rows[index].minutes);
    EXPECT_EQ(results[index].first, rows[index].shown);
    EXPECT_EQ(results[index].second, rows[index].read_back);
  }
}

// The three fields share the bold digit font.
TEST_F(SpinnerDialogTest, TheFieldsShareTheDigitFont) {
  HFONT field_fonts[3] = {};
  LOGFONTW description{};
  run_command(CommandSnoozeTime, {[&] {
                HWND dialog = open_dialog();
                if (dialog == nullptr) return false;
                int index = 0;
                for (int id : {SpinnerHoursFieldId, SpinnerTensFieldId, SpinnerMinutesFieldId}) {
                  field_fonts[index++] =
                      reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0));
                }
                // The font is described while the dialog is still open, since its handle need not
                // outlive the dialog. Afterwards the handles are only compared as values.
                GetObjectW(field_fonts[0], sizeof description, &description);
                command(IDCANCEL);
                return true;
              }});
  // Three fields without a font would all give null and pass the comparisons below, so null is
  // ruled out first.
  ASSERT_NE(field_fonts[0], nullptr);
  EXPECT_EQ(field_fonts[1], field_fonts[0]);
  EXPECT_EQ(field_fonts[2], field_fonts[0]);
  EXPECT_EQ(description.lfWeight, FW_BOLD);
  EXPECT_LT(description.lfHeight, 0) << "a character height, in pixels";
}

}  // namespace
}  // namespace corv::testing
