// Where the clock face's parts go, per screen class.
#pragma once

#include "corv/types.h"

// Pixels in the main window's client coordinates.
struct ClockLayoutRecord {
  LONG AreaWidth;  // the band the digits and text lines are centred in
  LONG AreaLeft;
  LONG ClockTop;    // the strips sit 20 above it, the digit cells 10 below it
  LONG TextBase;    // the first text line
  LONG DigitWidth;  // of a digit cell
  LONG DigitHeight;
  LONG DigitGap;    // between the two digits of the hours and of the minutes
  LONG CellMargin;  // from AreaLeft to the first cell
  LONG ClientWidth;
  LONG ClientHeight;
};

extern ClockLayoutRecord ClockLayout;

// The AM/PM and COUNTDOWN strips (and, but on the small face, the silenced icon) sit this
// far above ClockTop.
constexpr LONG StripAboveClock = 20;

// Sets ScreenClass from the screen and fills ClockLayout from it and the main window's
// client rectangle.
void ComputeClockLayout();
