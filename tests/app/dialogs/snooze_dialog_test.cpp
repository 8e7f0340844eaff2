// The snooze time dialog through the main window's command: it opens on SnoozeTime, OK
// (the left soft key) stores what the spinner shows, zero becomes 5 minutes with a
// warning, cancel changes nothing.
#include "app/dialogs/snooze_dialog.h"

#include <gtest/gtest.h>

#include "app/dialogs/spinner_dialog_fixture.h"
#include "app/dialogs/time_spinner.h"
#include "app/resources/command_ids.h"
#include "app/resources/time_spinner_ids.h"
#include "core/settings_store.h"
#include "corv/registry.h"
#include "support/device_log_reader.h"

namespace corv::testing {
namespace {

constexpr char16_t SettingsKey[] = u"Software\\Marlstone\\Corvane";

// SnoozeTime as the registry holds it; 0 when it is missing.
DWORD stored_snooze_time() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SettingsKey, 0, 0, &key) != ERROR_SUCCESS) return 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  RegQueryValueExW(key, u"SnoozeTime", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

// What opens for a stored value, and what the left soft key then stores unchanged.
TEST_F(SpinnerDialogTest, SnoozeOpensOnSnoozeTimeAndOkStoresWhatItShows) {
  struct Row {
    DWORD snooze_time;
    const char* shown;
    DWORD stored;
  };
  const Row rows[] = {
      {15, "0:15", 15},
      {1, "0:01", 1},
      {TimeSpinnerMaxMinutes, "23:59", TimeSpinnerMaxMinutes},
      // A value beyond the spinner's range shows 23 hours and its own minutes.
      {2000, "23:20", 23 * 60 + 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.snooze_time);
    Settings.SnoozeTime = row.snooze_time;
    std::string shown;
    run_command(CommandSnoozeTime, {[&] {
                  if (open_dialog() == nullptr) return false;
                  shown = spinner_shown();
                  press(VK_F1);
                  return true;
                }});
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(Settings.SnoozeTime, row.stored);
    EXPECT_EQ(stored_snooze_time(), row.stored);
  }
  EXPECT_TRUE(message_texts().empty());
}

// 0:07 made with the buttons from the default 0:15 is stored as 7.
TEST_F(SpinnerDialogTest, SnoozeTakesTheTimeSetWithTheButtons) {
  Settings.SnoozeTime = 15;
  run_command(CommandSnoozeTime, {[&] {
                if (open_dialog() == nullptr) return false;
                click(SpinnerTensDownId);
                for (int times = 0; times < 2; ++times) click(SpinnerMinutesUpId);
                press(VK_F1);
                return true;
              }});
  EXPECT_EQ(Settings.SnoozeTime, 7u);
  EXPECT_EQ(stored_snooze_time(), 7u);
}

// Zero minutes would put a snoozed alarm off by nothing: OK stores 5 and says so, and
// the dialog closes all the same.
TEST_F(SpinnerDialogTest, ZeroSnoozeBecomesFiveMinutesWithAWarning) {
  Settings.SnoozeTime = 15;
  run_command(CommandSnoozeTime, {[&] {
                if (open_dialog() == nullptr) return false;
                click(SpinnerTensDownId);
                for (int times = 0; times < 5; ++times) click(SpinnerMinutesDownId);
                EXPECT_EQ(spinner_shown(), "0:00");
                press(VK_F1);
                return true;
              }});
  EXPECT_EQ(open_dialog(), nullptr);
  EXPECT_EQ(Settings.SnoozeTime, ZeroSnoozeReplacement);
  EXPECT_EQ(stored_snooze_time(), ZeroSnoozeReplacement);
  ASSERT_EQ(log_lines("msgbox").size(), 1u);
  EXPECT_EQ(message_texts().front(),
            "A snooze time of zero minutes is not valid.  The snooze time has been reset to 5 "
            "minutes.");
  EXPECT_EQ(json_field(log_lines("msgbox").front(), "caption"), "Set Snooze Time");
}

// Cancel (the right soft key) keeps SnoozeTime and stores nothing.
TEST_F(SpinnerDialogTest, SnoozeCancelKeepsSnoozeTime) {
  Settings.SnoozeTime = 15;
  SaveSettings();
  Settings.SnoozeTime = 40;
  run_command(CommandSnoozeTime, {[&] {
                if (open_dialog() == nullptr) return false;
                click(SpinnerHoursUpId);
                press(VK_F2);
                return true;
              }});
  EXPECT_EQ(open_dialog(), nullptr);
  EXPECT_EQ(Settings.SnoozeTime, 40u);
  EXPECT_EQ(stored_snooze_time(), 15u);
}

}  // namespace
}  // namespace corv::testing
