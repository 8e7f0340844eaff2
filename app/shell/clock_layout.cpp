/*
 * Turns the screen class and the main window's client size into the pixel positions in
 * ClockLayout, which drawing and invalidating code then reads.
 */
#include "app/shell/clock_layout.h"

#include "app/shell/program_state.h"

ClockLayoutRecord ClockLayout{};

void ComputeClockLayout() {
  // Stored here because OnScreenChanged compares a fresh GetScreenClass with it and rebuilds the
  // face only when they differ.
  ScreenClass = GetScreenClass();
  RECT client{};
  GetClientRect(MainWindow, &client);
  const LONG top = client.top;
  const LONG width = client.right - client.left;

  ClockLayoutRecord& layout = ClockLayout;
  layout.ClientWidth = width;
  layout.ClientHeight = client.bottom - client.top;
  if (ScreenClass == 0) {
    layout.AreaWidth = 156;
    layout.ClockTop = top + 35;
    layout.TextBase = top + 110;
    layout.DigitWidth = 29;
    layout.DigitHeight = 60;
    layout.DigitGap = 5;
    layout.CellMargin = 5;
  } else if (ScreenClass == 1) {
    layout.AreaWidth = 220;
    layout.ClockTop = top + (IsOsVersion5 ? 45 : 70);
    // Follows ClockTop, unlike the other classes: 45 + 140 = 185 below the top on OS version 5,
    // otherwise 70 + 140 = 210.
    layout.TextBase = layout.ClockTop + 140;
    layout.DigitWidth = 40;
    layout.DigitHeight = 110;
    layout.DigitGap = 10;
    layout.CellMargin = 10;
  } else {
    layout.AreaWidth = 240;
    layout.ClockTop = top + 30;
    layout.TextBase = top + 120;
    layout.DigitWidth = 45;
    layout.DigitHeight = 70;
    layout.DigitGap = 10;
    layout.CellMargin = 10;
  }
  // Signed halving that truncates toward zero, so a narrow window puts the area left of 0.
  layout.AreaLeft = (width - layout.AreaWidth) / 2;
}
