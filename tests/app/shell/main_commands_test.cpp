// The main window's commands in both menu flavours, the items its popups show in each
// mode, and the messages that rebuild or release the clock face.
#include "app/shell/main_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/resources/bitmap_ids.h"
#include "app/resources/command_ids.h"
#include "app/shell/clock_face.h"
#include "app/shell/menu_items.h"
#include "app/shell/mode_controls.h"
#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/shell/ring_fixture.h"
#include "app/sound/sleep_state.h"
#include "core/alarm_store.h"
#include "core/program_messages.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "corv/registry.h"
#include "corv/shell_ui.h"
#include "display/screen.h"
#include "support/device_log_reader.h"
#include "window/menu_system.h"

namespace corv::testing {
namespace {

constexpr int SoftKeys = 5;
constexpr int Older = 4;

// The regular next occurrence of alarm 3 from RingNow, and its snooze.
constexpr const char* AlarmThreeRegular = "2026-12-23T06:30:00.000";
constexpr const char* AlarmThreeSnoozed = "2026-12-22T07:15:42.000";

class MainCommandsTest : public RingTest {
 protected:
  // The main window again, in the flavour asked for.
  void restart(int os_major, int width = 240, int height = 320) {
    stop();
    start(ScreenCase{width, height, os_major}, RingNow);
    SnoozePending = 0;
  }

  void command(UINT id) {
    SendMessageW(MainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    pump();
  }

  // The item's state as the user sees it: in the soft-key flavour after every popup of the
  // bar has been told it opens, as the bar does when the user opens them.
  UINT item_state(UINT id) {
    HMENU menu = MainWindowMenu();
    if (IsOsVersion5) init_popups(menu);
    return GetMenuState(menu, id, MF_BYCOMMAND);
  }

  void init_popups(HMENU menu) {
    for (int at = 0; at < GetMenuItemCount(menu); ++at) {
      HMENU popup = GetSubMenu(menu, at);
      if (popup == nullptr) continue;
      SendMessageW(MainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), at);
      init_popups(popup);
    }
  }

  static DWORD stored_setting(const char16_t* name) {
    HKEY key = nullptr;
    DWORD value = 0xFFFFFFFF;
    DWORD size = sizeof value;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Marlstone\\Corvane", 0, 0, &key) == 0) {
      RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
      RegCloseKey(key);
    }
    return value;
  }

  // The silenced icon's square shows the icon ("" when it does), or only the background.
  std::string icon_square(bool icon) {
    RECT square = SilencedIconRect();
    HDC window = GetDC(MainWindow);
    std::string difference;
    if (icon) {
      HBITMAP bitmap =
          resource_bitmap(ScreenClass == 0 ? BitmapSilencedIconSmall : BitmapSilencedIcon);
      difference = shows_bitmap(window, square, bitmap, ClockFace.Background);
      DeleteObject(bitmap);
    } else {
      for (LONG y = square.top; y < square.bottom && difference.empty(); ++y) {
        for (LONG x = square.left; x < square.right; ++x) {
          if (GetPixel(window, x, y) != GetPixel(ClockFace.Background, x, y)) {
            difference =
                "not the background at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            break;
          }
        }
      }
    }
    ReleaseDC(MainWindow, window);
    return difference;
  }

  // Alarm 3 snoozed: its notification at the snooze time, the cancel command offered.
  void snooze_alarm_three() {
    set_up_alarm_three();
    Settings.SnoozeTime = 15;
    ArmAlarm(2, MainWindow);
    ASSERT_TRUE(SnoozeAlarm(2));
    SetSnoozePending(true);
    ASSERT_EQ(pending_start(u"/ID:2"), AlarmThreeSnoozed);
  }
};

class EveryFlavourTest : public MainCommandsTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    MainCommandsTest::SetUp();
    if (GetParam() != SoftKeys) restart(GetParam());
  }
};

// The about box opens full screen over the clock with its caption and one soft key; OK
// closes it and the clock is in front again.
TEST_P(EveryFlavourTest, AboutBoxOpensAndOkClosesIt) {
  std::u16string caption;
  HWND front = nullptr;
  run_steps({[&] {
    HWND dialog = open_dialog();
    if (dialog == nullptr) return false;
    WCHAR text[64] = {};
    GetWindowTextW(dialog, text, 64);
    caption = text;
    front = GetActiveWindow();
    press(VK_F1);
    return true;
  }});
  command(CommandAbout);
  EXPECT_EQ(caption, u"О программе");
  EXPECT_NE(front, MainWindow) << "the about box is in front while it is open";
  EXPECT_EQ(open_dialog(), nullptr);
  EXPECT_EQ(GetActiveWindow(), MainWindow);
  ASSERT_FALSE(log_lines("dialog.end").empty());
  EXPECT_EQ(json_number(log_lines("dialog.open").back(), "template"), 173);
}

// Silence all twice: the setting, the stored value, the check mark and the icon go on and
// off again; the alarms stay registered both times.
TEST_P(EveryFlavourTest, SilenceAllTogglesTheSettingItsCheckMarkAndTheIcon) {
  set_up_alarm_three();
  ArmAllAlarms(MainWindow);
  repaint();
  for (bool silenced : {true, false}) {
    SCOPED_TRACE(silenced ? "silencing" : "letting ring again");
    command(CommandSilenceAll);
    EXPECT_EQ(Settings.Silenced, silenced ? TRUE : FALSE);
    EXPECT_EQ(stored_setting(u"Silenced"), silenced ? 1u : 0u);
    EXPECT_EQ(item_state(CommandSilenceAll) & MF_CHECKED, silenced ? MF_CHECKED : 0u);
    EXPECT_EQ(icon_square(silenced), "");
    EXPECT_EQ(pending_start(u"/ID:2"), AlarmThreeRegular);
  }
}

// Cancel snooze puts the snoozed alarm back on its regular time and takes the command
// away again (in the older flavour also from its toolbar).
TEST_P(EveryFlavourTest, CancelSnoozeDropsThePendingSnooze) {
  snooze_alarm_three();
  EXPECT_EQ(item_state(CommandCancelSnooze) & MF_GRAYED, 0u);
  command(CommandCancelSnooze);
  EXPECT_EQ(pending_start(u"/ID:2"), AlarmThreeRegular);
  EXPECT_EQ(SnoozePending, 0);
  EXPECT_EQ(item_state(CommandCancelSnooze) & MF_GRAYED, MF_GRAYED);
  if (!IsOsVersion5) {
    EXPECT_EQ(SendMessageW(MenuBar, TB_ISBUTTONENABLED, CommandCancelSnooze, 0), FALSE);
  }
}

// The alarm settings exist in both flavours; closing them saves, and the cancel-snooze
// command stays while the snooze is still pending. A settings dialog that is cancelled (or
// not part of the program yet, so that nothing opens) changes nothing.
TEST_P(EveryFlavourTest, CancelledSettingsKeepTheStateAndThePendingSnooze) {
  EXPECT_NE(GetMenuState(MainWindowMenu(), CommandAlarmSettings, MF_BYCOMMAND), 0xFFFFFFFFu);
  snooze_alarm_three();
  auto cancel_any_dialog = [] {
    if (HWND dialog = open_dialog()) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    return true;
  };
  for (UINT id : {CommandGeneralSettings, CommandCountdown, CommandSnoozeTime, CommandChime}) {
    SCOPED_TRACE(id);
    run_steps({cancel_any_dialog});
    command(id);
    EXPECT_EQ(OperatingMode, ModeClock);
    EXPECT_EQ(SnoozePending, 1);
    EXPECT_EQ(open_dialog(), nullptr);
    EXPECT_EQ(pending_start(u"/ID:254"), "");
  }
  run_steps({cancel_any_dialog});
  command(CommandAlarmSettings);
  EXPECT_EQ(SnoozePending, 1);
  EXPECT_EQ(open_dialog(), nullptr);
  EXPECT_EQ(pending_start(u"/ID:2"), AlarmThreeSnoozed) << "the dialog re-arms only on OK";
  // With the snooze cancelled the alarm settings leave no command to cancel it.
  command(CommandCancelSnooze);
  run_steps({cancel_any_dialog});
  command(CommandAlarmSettings);
  EXPECT_EQ(SnoozePending, 0);
}

// End countdown leaves countdown mode, removes its notification and saves Countdown 0.
TEST_P(EveryFlavourTest, EndCountdownReturnsToTheClock) {
  Settings.CountdownTime = 90;
  ASSERT_TRUE(ScheduleCountdown(MainWindow));
  Settings.Countdown = 1;
  SaveCountdownSettings();
  SetOperatingMode(ModeCountdown);
  ASSERT_FALSE(pending_start(u"/ID:254").empty());
  command(CommandEndCountdown);
  EXPECT_EQ(OperatingMode, ModeClock);
  EXPECT_EQ(pending_start(u"/ID:254"), "");
  EXPECT_EQ(stored_setting(u"Countdown"), 0u);
}

// Exit closes the window once and ends the loop; a second exit while closing only asks
// for the end of the loop again.
TEST_P(EveryFlavourTest, ExitRunsTheClosePathOnceAndQuits) {
  HWND window = MainWindow;
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(CommandExit, 0), 0);
  EXPECT_TRUE(ShuttingDown);
  EXPECT_FALSE(IsWindow(window));
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u);

  RunMainCommand(window, CommandExit);
  EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  MainWindow = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Flavours, EveryFlavourTest, ::testing::Values(SoftKeys, Older),
                         [](const auto& info) {
                           return std::string(info.param == SoftKeys ? "SoftKeys" : "Older");
                         });

// What the soft-key flavour's popups offer in each mode, as they open.
TEST_F(MainCommandsTest, PopupItemsFollowTheModeSnoozeAndSilence) {
  struct Row {
    const char* what;
    LONG mode;
    bool snooze;
    bool silenced;
    bool paused;
    // The commands enabled among those that change; the rest are grayed.
    std::vector<UINT> enabled;
    std::vector<UINT> checked;
  };
  const std::vector<UINT> clock_commands = {CommandSleep, CommandCountdown, CommandGeneralSettings,
                                            CommandSnoozeTime, CommandAlarmSettings};
  const std::vector<UINT> changing = {
      CommandCancelSnooze,  CommandSleep,         CommandCountdown,   CommandGeneralSettings,
      CommandSnoozeTime,    CommandAlarmSettings, CommandSleepStop,   CommandSleepPause,
      CommandSleepPrevious, CommandSleepNext,     CommandEndCountdown};
  const Row rows[] = {
      {"clock", ModeClock, false, false, false, clock_commands, {}},
      {"clock, snoozed and silenced",
       ModeClock,
       true,
       true,
       false,
       {CommandCancelSnooze, CommandSleep, CommandCountdown, CommandGeneralSettings,
        CommandSnoozeTime, CommandAlarmSettings},
       {CommandSilenceAll}},
      {"sleep", ModeSleep, false, false, false, {CommandSleepStop, CommandSleepPause}, {}},
      {"sleep, paused and snoozed",
       ModeSleep,
       true,
       false,
       true,
       {CommandCancelSnooze, CommandSleepStop, CommandSleepPause},
       {CommandSleepPause}},
      {"countdown", ModeCountdown, false, true, false, {CommandEndCountdown}, {CommandSilenceAll}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The mode's controls come with it; the player's state is only what the menu reads.
    SetOperatingMode(row.mode);
    SleepPaused = row.paused ? 1 : 0;
    SnoozePending = row.snooze ? 1 : 0;
    Settings.Silenced = row.silenced ? TRUE : FALSE;
    for (UINT id : changing) {
      bool enabled = std::find(row.enabled.begin(), row.enabled.end(), id) != row.enabled.end();
      EXPECT_EQ(item_state(id) & MF_GRAYED, enabled ? 0u : MF_GRAYED) << "command " << id;
    }
    for (UINT id : {CommandSilenceAll, CommandSleepPause}) {
      bool checked = std::find(row.checked.begin(), row.checked.end(), id) != row.checked.end();
      EXPECT_EQ(item_state(id) & MF_CHECKED, checked ? MF_CHECKED : 0u) << "command " << id;
    }
    EXPECT_EQ(item_state(CommandChime) & MF_GRAYED, 0u);
    EXPECT_EQ(item_state(CommandAbout) & MF_GRAYED, 0u);
  }
  SleepPaused = 0;
  SetOperatingMode(ModeClock);
}

// The older flavour keeps its items in step as the state changes: opening a popup
// changes nothing, and a start shows the saved silence switch at once.
TEST_F(MainCommandsTest, OlderFlavourKeepsItsItemsInStepDirectly) {
  Settings.Silenced = TRUE;
  SaveSettings();
  restart(Older);
  EXPECT_EQ(item_state(CommandSilenceAll) & MF_CHECKED, MF_CHECKED);

  SetOperatingMode(ModeCountdown);
  for (UINT id : {CommandSleep, CommandCountdown, CommandGeneralSettings, CommandSnoozeTime,
                  CommandAlarmSettings}) {
    EXPECT_EQ(item_state(id) & MF_GRAYED, MF_GRAYED) << "command " << id;
  }
  EXPECT_EQ(SendMessageW(MenuBar, TB_ISBUTTONENABLED, CommandGeneralSettings, 0), FALSE);
  // A popup that opens now is left as it is.
  Settings.Silenced = FALSE;
  SendMessageW(MainWindow, WM_INITMENUPOPUP,
               reinterpret_cast<WPARAM>(GetSubMenu(MainWindowMenu(), 0)), 0);
  EXPECT_EQ(item_state(CommandSilenceAll) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(item_state(CommandSleep) & MF_GRAYED, MF_GRAYED);
  SetOperatingMode(ModeClock);
  EXPECT_EQ(item_state(CommandSleep) & MF_GRAYED, 0u);
}

// The popups of the soft-key bar, opened with the keys: the right soft key, Down to
// "О программе", Enter.
TEST_F(MainCommandsTest, KeysOpenTheMenuAndChooseTheAboutBox) {
  run_steps({[] {
               press(VK_F2);
               return true;
             },
             [] {
               if (menus::open_popup_window() == nullptr) return false;
               EXPECT_EQ(GetActiveWindow(), menus::open_popup_window());
               for (int step = 0; step < 5; ++step) press(VK_DOWN);
               press(VK_RETURN);
               return true;
             },
             [] {
               if (open_dialog() == nullptr) return false;
               press(VK_F1);
               return true;
             }});
  pump();
  for (int wait = 0; wait < 200 && next_step < steps.size(); ++wait) {
    Sleep(10);
    pump();
  }
  EXPECT_EQ(next_step, steps.size());
  ASSERT_FALSE(log_lines("dialog.open").empty());
  EXPECT_EQ(json_number(log_lines("dialog.open").back(), "template"), 173);
}

// The help key, the help command and the sound settings start the device's help viewer
// and control panel with the command lines those expect; the control panel's sound applet
// is named by the file the device has of it.
TEST_F(MainCommandsTest, HelpAndSoundSettingsStartTheDevicesPrograms) {
  const std::filesystem::path windows = device_.root() / "Windows";
  std::filesystem::create_directories(windows);
  // One program records its command line for both names: the device finds names in any case.
  std::filesystem::copy_file(CORV_RECORDER, windows / "peghelp.exe");
  std::filesystem::copy_file(CORV_RECORDER, windows / "ctlpnl.exe");
  const std::filesystem::path out = device_.folder() / "command-line";
  ::setenv("CORV_RECORDER_OUT", out.c_str(), 1);

  struct Row {
    const char* what;
    UINT message;
    UINT command;
    const char* applet_file;  // in \Windows, or null
    const char* program;
    const char* command_line;
  };
  const Row rows[] = {
      {"help key", WM_HELP, 0, nullptr, "peghelp", "file:corv.htp#corv_help"},
      {"help command", WM_COMMAND, CommandHelp, nullptr, "PegHelp", "corv.htp"},
      {"sounds.cpl", WM_COMMAND, CommandSoundSettings, "sounds.cpl", "ctlpnl", "sounds.cpl"},
      {"soundsg.cpl", WM_COMMAND, CommandSoundSettings, "soundsg.cpl", "ctlpnl", "soundsg.cpl"},
      {"no applet file", WM_COMMAND, CommandSoundSettings, nullptr, "ctlpnl", "cplmain.cpl 9,0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(windows / "sounds.cpl");
    std::filesystem::remove(windows / "soundsg.cpl");
    if (row.applet_file != nullptr) std::ofstream(windows / row.applet_file).put('\n');
    size_t ended = log_lines("process.exit").size();
    SendMessageW(MainWindow, row.message, MAKEWPARAM(row.command, 0), 0);
    ASSERT_TRUE(wait_until([&] { return log_lines("process.exit").size() > ended; }));
    std::string started = json_field(log_lines("process.start").back(), "path");
    EXPECT_NE(started.find(row.program), std::string::npos) << started;
    std::ifstream recorded(out);
    std::string command_line((std::istreambuf_iterator<char>(recorded)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(command_line, row.command_line);
  }
  ::unsetenv("CORV_RECORDER_OUT");
}

// Messages of the other programs: silence on and off, reload of the alarms; the reserved
// message is taken and does nothing; none of them acts while the window is closing.
TEST_F(MainCommandsTest, OtherProgramsMessagesSilenceAndReload) {
  SendMessageW(MainWindow, WM_SILENCE_ON, 0, 0);
  EXPECT_EQ(stored_setting(u"Silenced"), 1u);
  SendMessageW(MainWindow, WM_SILENCE_OFF, 0, 0);
  EXPECT_EQ(stored_setting(u"Silenced"), 0u);
  EXPECT_EQ(SendMessageW(MainWindow, 0x8008, 0, 0), 0);

  set_up_alarm_three();
  AlarmTable[2].AThour = 0;
  SendMessageW(MainWindow, WM_RELOAD_ALARMS, 0, 0);
  EXPECT_EQ(AlarmTable[2].AThour, 6);

  ShuttingDown = TRUE;
  SendMessageW(MainWindow, WM_SILENCE_ON, 0, 0);
  EXPECT_EQ(stored_setting(u"Silenced"), 0u);
  ShuttingDown = FALSE;
}

// The text lines under the clock draw in the clock's colour on black; any other static
// control keeps the default colours.
TEST_F(MainCommandsTest, TextLinesTakeTheClocksColourOnBlack) {
  Settings.Color = RGB(255, 0, 0);
  HWND other = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 10, 10, MainWindow, nullptr,
                               nullptr, nullptr);
  HDC context = GetDC(MainWindow);
  for (HWND line : {DateLine, NextAlarmLine}) {
    SetTextColor(context, RGB(1, 2, 3));
    SetBkColor(context, RGB(4, 5, 6));
    LRESULT brush = SendMessageW(MainWindow, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                                 reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetTextColor(context), RGB(255, 0, 0));
    EXPECT_EQ(GetBkColor(context), RGB(0, 0, 0));
  }
  SetTextColor(context, RGB(1, 2, 3));
  EXPECT_EQ(SendMessageW(MainWindow, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                         reinterpret_cast<LPARAM>(other)),
            0);
  EXPECT_EQ(GetTextColor(context), RGB(1, 2, 3));
  ReleaseDC(MainWindow, context);
  DestroyWindow(other);
}

// Turning the screen to a new class builds the face for it; another setting change, or a
// size within the class, leaves everything as it is.
TEST_F(MainCommandsTest, RotationRebuildsTheFaceOnlyForANewScreenClass) {
  display::resize_screen(320, 240);
  device_.set_property("screen_width", "320");
  device_.set_property("screen_height", "240");
  // The window's new width has centred the portrait face in it already.
  HBITMAP portrait_background = ClockFace.BackgroundBitmap;
  SendMessageW(MainWindow, WM_SETTINGCHANGE, 0, 0);
  EXPECT_EQ(ScreenClass, 1) << "only SETTINGCHANGE_RESET rotates";
  EXPECT_EQ(ClockFace.BackgroundBitmap, portrait_background);

  SendMessageW(MainWindow, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
  EXPECT_EQ(ScreenClass, -1);
  EXPECT_TRUE(ClockFaceLoaded);
  repaint();
  BITMAP size{};
  GetObjectW(ClockFace.BackgroundBitmap, sizeof size, &size);
  EXPECT_EQ(size.bmWidth, 320);

  HBITMAP landscape_background = ClockFace.BackgroundBitmap;
  SendMessageW(MainWindow, WM_SIZE, 0, MAKELPARAM(320, 200));
  EXPECT_EQ(ClockFace.BackgroundBitmap, landscape_background);
}

// Low memory releases the face; the next activation loads and paints it again.
TEST_F(MainCommandsTest, HibernateReleasesTheFaceUntilTheNextActivation) {
  SendMessageW(MainWindow, WM_HIBERNATE, 0, 0);
  EXPECT_FALSE(ClockFaceLoaded);
  EXPECT_TRUE(ReloadOnActivate);
  // Something else drew over the clock meanwhile.
  HDC window = GetDC(MainWindow);
  RECT client{};
  GetClientRect(MainWindow, &client);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(window, &client, white);
  ReleaseDC(MainWindow, window);

  repaint();
  EXPECT_EQ(pixel(client.right / 2, client.bottom / 2), RGB(255, 255, 255))
      << "no face to paint while it is released";

  SendMessageW(MainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_TRUE(ClockFaceLoaded);
  EXPECT_FALSE(ReloadOnActivate);
  repaint();
  EXPECT_EQ(icon_square(false), "");
}

}  // namespace
}  // namespace corv::testing
