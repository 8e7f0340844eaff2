// The main window procedure: a thin switch that routes each message to the part of the
// program that handles it.
#include "app/shell/main_window.h"

#include "app/resources/command_ids.h"
#include "app/shell/alarm_events.h"
#include "app/shell/clock_face.h"
#include "app/shell/clock_layout.h"
#include "app/shell/main_commands.h"
#include "app/shell/menu_items.h"
#include "app/shell/mode_controls.h"
#include "app/shell/operating_modes.h"
#include "app/shell/program_state.h"
#include "app/shell/status_texts.h"
#include "app/sound/sleep_player.h"
#include "app/sound/sleep_state.h"
#include "app/sound/sound.h"
#include "core/alarm_store.h"
#include "core/program_messages.h"
#include "core/schedule.h"
#include "core/settings_store.h"
#include "corv/controls.h"
#include "corv/gdi.h"
#include "corv/shell_ui.h"

namespace {

// The older flavour's toolbar images.
constexpr int ToolbarBitmap = 151;
// The last of the programs' message numbers: no program sends it, and the main window
// accepts it and does nothing, as it always has.
constexpr UINT WM_RESERVED_PROGRAM_MESSAGE = 0x8008;

// Brush of the text controls' backgrounds, fetched when the window is made.
HBRUSH BlackBrush = nullptr;

// The older flavour's toolbar: a separator, then cancel snooze and settings.
void AddOlderFlavourButtons() {
  static LPCWSTR tooltips[] = {u"", u"", u"Отменить", u"Settings"};
  SendMessageW(MenuBar, TB_SETTOOLTIPS, 4, reinterpret_cast<LPARAM>(tooltips));
  static const TBBUTTON buttons[] = {
      {-1, 0, 0, TBSTYLE_SEP, {}, 0, 0},
      {0, CommandCancelSnooze, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
      {1, CommandGeneralSettings, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
  };
  SendMessageW(MenuBar, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons));
}

LRESULT OnCreate(HWND window) {
  SHMENUBARINFO bar{};
  bar.cbSize = SHMENUBARINFO_HANDHELD_SIZE;
  bar.hwndParent = window;
  bar.dwFlags = 0;
  bar.nToolBarId = IsOsVersion5 ? MenuBarSoftKeys : MenuBarOlder;
  bar.hInstRes = ProgramInstance;
  if (!IsOsVersion5) {
    bar.nBmpId = ToolbarBitmap;
    bar.cBmpImages = 2;
  }
  if (!SHCreateMenuBar(&bar)) MessageBoxW(window, u"SHCreateMenuBar Failed", u"Error", MB_OK);
  MenuBar = bar.hwndMB;
  if (MenuBar != nullptr && !IsOsVersion5) AddOlderFlavourButtons();
  BlackBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  return 0;
}

LRESULT OnClose(HWND window) {
  if (!ShuttingDown) RunClosePath(window);
  return 0;
}

LRESULT OnDestroy() {
  DeleteObject(BlackBrush);
  BlackBrush = nullptr;
  PostQuitMessage(0);
  return 0;
}

// Commands come from the menus and the toolbar with notification code 0; anything else,
// and the bar buttons that only open their popups, goes to the default procedure.
LRESULT OnCommand(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (HIWORD(wparam) != 0 || !RunMainCommand(window, LOWORD(wparam))) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return 0;
}

// The soft-key flavour sets a popup's items as it opens; the older one keeps them in step
// as the state changes.
LRESULT OnInitMenuPopup(WPARAM popup) {
  if (IsOsVersion5) InitMainMenuPopup(reinterpret_cast<HMENU>(popup));
  return 0;
}

LRESULT OnHelp() {
  StartProgram(u"peghelp", u"file:corv.htp#corv_help");
  return 0;
}

// Low memory: the face's bitmaps go until the window is activated again.
LRESULT OnHibernate(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!ShuttingDown) {
    FreeClockFace();
    ReloadOnActivate = TRUE;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT OnActivate(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (ReloadOnActivate) {
    LoadClockFace(ProgramInstance);
    PaintClockFace();
    ReloadOnActivate = FALSE;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT OnPaint(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!ShuttingDown) PaintClockFace();
  return DefWindowProcW(window, message, wparam, lparam);
}

// A rotation or resize that changes the screen class rebuilds the face and the text lines
// for the new layout. So does a new width within the class, since the digits and lines are
// centred in it; a new height only changes how far the black below the face reaches.
LRESULT OnScreenChanged(HWND window) {
  if (GetScreenClass() == ScreenClass) {
    RECT client{};
    if (MainWindow == nullptr || !GetClientRect(window, &client)) return 0;
    if (client.right - client.left == ClockLayout.ClientWidth) {
      if (client.bottom - client.top != ClockLayout.ClientHeight) {
        ComputeClockLayout();
        InvalidateRect(window, nullptr, TRUE);
      }
      return 0;
    }
  }
  FreeClockFace();
  ComputeClockLayout();
  LoadClockFace(ProgramInstance);
  DestroyModeControls();
  CreateModeControls();
  if (OperatingMode == ModeSleep) {
    TrackInfoChanged = 1;
    UpdateSleepTexts();
  }
  InvalidateRect(window, nullptr, TRUE);
  return 0;
}

// Once a second: an ended chime is closed, the face updated, then the mode's own work.
LRESULT OnTimer(WPARAM timer) {
  if (timer != ClockTimerId) return 0;
  if (ChimeEnded.load()) {
    ChimeEnded = 0;
    ChimeClose();
  }
  UpdateClockFace();
  RunModeSecondWork();
  return 0;
}

// The six text lines draw in the clock's colour on black.
LRESULT OnControlColour(WPARAM context, LPARAM control) {
  if (!IsModeControl(reinterpret_cast<HWND>(control))) return 0;
  HDC dc = reinterpret_cast<HDC>(context);
  SetTextColor(dc, Settings.Color);
  SetBkColor(dc, RGB(0, 0, 0));
  return reinterpret_cast<LRESULT>(BlackBrush);
}

}  // namespace

// The close path runs once: the timer stops, the sleep player stops, the text lines go, and
// the window goes.
void RunClosePath(HWND window) {
  KillTimer(window, ClockTimerId);
  ShuttingDown = TRUE;
  StopSleepMode();
  DestroyModeControls();
  DestroyWindow(window);
}

bool RegisterMainClass(HINSTANCE instance) {
  WNDCLASSW window_class{};
  window_class.style = 0;
  window_class.lpfnWndProc = MainWindowProc;
  window_class.hInstance = instance;
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  window_class.lpszClassName = MainClassName;
  return RegisterClassW(&window_class) != 0;
}

bool CreateMainWindow(HINSTANCE instance) {
  // 1. and 2.
  ProgramInstance = instance;
  int position = IsOsVersion5 ? CW_USEDEFAULT : 0;
  HWND window = CreateWindowExW(0, MainClassName, MainWindowTitle, WS_VISIBLE, position, position,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  // 3. and 4.
  if (window == nullptr || !IsWindow(window)) return false;
  MainWindow = window;

  // 5. and 6.
  OperatingMode = ModeClock;
  LoadSettings();
  if (!CreateAlarmTable()) return false;
  ResetAlarms();
  LoadAlarms();

  // 7.
  InitCommonControls();

  // 8. A countdown that was running when the program last ended shows again.
  if (Settings.Countdown == 1) OperatingMode = ModeCountdown;

  // 9.
  ComputeClockLayout();
  CreateModeControls();
  UpdateNextAlarmLine();
  LoadClockFace(instance);

  // 10.
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);

  // 11. The countdown's controls again, and in the older flavour its grayed commands.
  if (Settings.Countdown == 1) SetOperatingMode(ModeCountdown);
  // The older flavour's check mark of the silence switch shows the saved setting.
  ShowSilencedCheck();
  return true;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window);
    case WM_DESTROY:
      return OnDestroy();
    case WM_CLOSE:
      return OnClose(window);
    case WM_COMMAND:
      return OnCommand(window, message, wparam, lparam);
    case WM_ACTIVATE:
      return OnActivate(window, message, wparam, lparam);
    case WM_PAINT:
      return OnPaint(window, message, wparam, lparam);
    case WM_SETTINGCHANGE:
      if (wparam != SETTINGCHANGE_RESET) return 0;
      return OnScreenChanged(window);
    case WM_SIZE:
      return OnScreenChanged(window);
    case WM_TIMER:
      return OnTimer(wparam);
    case WM_CTLCOLORSTATIC:
      return OnControlColour(wparam, lparam);
    case WM_INITMENUPOPUP:
      return OnInitMenuPopup(wparam);
    case WM_HELP:
      return OnHelp();
    case WM_HIBERNATE:
      return OnHibernate(window, message, wparam, lparam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return 0;
    case WM_ALARM_EVENT:
      if (!ShuttingDown) HandleAlarmEvent(static_cast<int>(wparam));
      return 0;
    case WM_SILENCE_ON:
    case WM_SILENCE_OFF:
      if (!ShuttingDown) SetSilenced(message == WM_SILENCE_ON);
      return 0;
    case WM_RELOAD_ALARMS:
      LoadAlarms();
      return 0;
    case WM_CHIME_CHANGED:
      ReloadChimeHandle();
      return 0;
    case WM_RESERVED_PROGRAM_MESSAGE:
      return 0;
    case WM_SLEEP_TRACK_END:
      SleepTrackEnded(reinterpret_cast<FSOUND_STREAM*>(lparam));
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}
