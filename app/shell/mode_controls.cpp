#include "app/shell/mode_controls.h"

#include "app/shell/clock_layout.h"
#include "app/shell/program_state.h"
#include "core/settings_store.h"
#include "corv/controls.h"
#include "corv/text.h"

HWND DateLine = nullptr;
HWND NextAlarmLine = nullptr;
HWND InternetTimeLine = nullptr;
HWND TrackTitleLine = nullptr;
HWND TrackArtistLine = nullptr;
HWND SleepLeftLine = nullptr;

HFONT DateFont = nullptr;
HFONT NextAlarmFont = nullptr;
HFONT InternetTimeFont = nullptr;
HFONT TrackTitleFont = nullptr;
HFONT TrackArtistFont = nullptr;
HFONT SleepLeftFont = nullptr;

namespace {

// Room the internet time (and in sleep mode the time left) takes at the right of the area.
constexpr LONG RightBoxWidth = 70;

// Fonts are sized by the window's vertical dots per inch.
LONG FontHeight(int points) {
  HDC context = GetDC(MainWindow);
  int dots_per_inch = GetDeviceCaps(context, LOGPIXELSY);
  ReleaseDC(MainWindow, context);
  return -(points * dots_per_inch) / 72;
}

// The system font's description at another size, bold or with its own weight.
HFONT SystemFontAt(int points, bool bold) {
  LOGFONTW font{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof font, &font);
  font.lfHeight = FontHeight(points);
  if (bold) font.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&font);
}

HWND CreateLine(LONG x, LONG y, LONG width, LONG height, HFONT font, LPCWSTR text) {
  HWND line = CreateWindowExW(0, u"STATIC", text, WS_CHILD | WS_VISIBLE | SS_CENTER, x, y, width,
                              height, MainWindow, nullptr, ProgramInstance, nullptr);
  if (line != nullptr && font != nullptr) {
    SendMessageW(line, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  return line;
}

void DestroyLine(HWND& line, HFONT& font) {
  if (line != nullptr) DestroyWindow(line);
  line = nullptr;
  if (font != nullptr) DeleteObject(font);
  font = nullptr;
}

void CreateClockControls() {
  const ClockLayoutRecord& layout = ClockLayout;
  const bool internet_time = Settings.ShowITime;
  // With the internet time beside it, the date line narrows and takes a smaller font.
  DateFont = SystemFontAt(internet_time ? 8 : 12, true);
  if (internet_time) {
    DateLine = CreateLine(layout.AreaLeft, layout.TextBase + 8, layout.AreaWidth - RightBoxWidth,
                          30, DateFont, u"");
  } else {
    DateLine = CreateLine(layout.AreaLeft, layout.TextBase, layout.AreaWidth, 30, DateFont, u"");
  }
  if (internet_time) {
    LOGFONTW font{};
    font.lfHeight = FontHeight(16);
    font.lfWeight = FW_BOLD;
    lstrcpynW(font.lfFaceName, u"Tahoma", LF_FACESIZE);
    InternetTimeFont = CreateFontIndirectW(&font);
    InternetTimeLine = CreateLine(layout.AreaLeft + layout.AreaWidth - RightBoxWidth,
                                  layout.TextBase, RightBoxWidth, 40, InternetTimeFont, u"");
  }
  // Made last, so that where the taller lines above reach into it, it is painted over them.
  NextAlarmFont = SystemFontAt(8, true);
  NextAlarmLine =
      CreateLine(layout.AreaLeft, layout.TextBase + 35, layout.AreaWidth, 20, NextAlarmFont, u"");
}

void CreateSleepControls() {
  const ClockLayoutRecord& layout = ClockLayout;
  const LONG y0 = layout.TextBase + 8;
  TrackArtistFont = SystemFontAt(8, false);
  TrackTitleFont = SystemFontAt(10, true);
  LONG line_width = layout.AreaWidth - 4;
  if (Settings.TimedSleep) {
    SleepLeftFont = SystemFontAt(16, true);
    SleepLeftLine = CreateLine(layout.AreaLeft + layout.AreaWidth - RightBoxWidth, y0,
                               RightBoxWidth, 40, SleepLeftFont, u"00:00");
    line_width = layout.AreaWidth - RightBoxWidth;
  }
  TrackTitleLine = CreateLine(layout.AreaLeft + 2, y0, line_width, 20, TrackTitleFont, u"");
  TrackArtistLine =
      CreateLine(layout.AreaLeft + 2, layout.TextBase + 32, line_width, 18, TrackArtistFont, u"");
}

}  // namespace

void CreateModeControls() {
  if (OperatingMode == ModeSleep) {
    CreateSleepControls();
  } else {
    CreateClockControls();
  }
}

// Destroys what the current mode made. Every line that exists goes, so a setting changed
// since the lines were made (TimedSleep, ShowITime) cannot leave one behind.
void DestroyModeControls() {
  if (OperatingMode == ModeSleep) {
    DestroyLine(TrackTitleLine, TrackTitleFont);
    DestroyLine(TrackArtistLine, TrackArtistFont);
    DestroyLine(SleepLeftLine, SleepLeftFont);
  } else {
    DestroyLine(DateLine, DateFont);
    DestroyLine(NextAlarmLine, NextAlarmFont);
    DestroyLine(InternetTimeLine, InternetTimeFont);
  }
}

bool IsModeControl(HWND control) {
  if (control == nullptr) return false;
  return control == DateLine || control == NextAlarmLine || control == InternetTimeLine ||
         control == TrackTitleLine || control == TrackArtistLine || control == SleepLeftLine;
}
