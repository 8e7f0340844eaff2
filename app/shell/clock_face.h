// The clock face: four seven-segment digit cells and a blinking colon drawn from bitmaps
// tinted in the user's colour, the AM/PM and COUNTDOWN strips and the silenced icon.
// Once a second only the cells whose value changed are drawn again, straight to the
// window, each erased from the background first.
#pragma once

#include "corv/gdi.h"
#include "corv/window.h"

// The cells, in the order of ClockFace.Cells.
constexpr int CellHourTens = 0;
constexpr int CellHourUnits = 1;
constexpr int CellColon = 2;
constexpr int CellMinuteTens = 3;
constexpr int CellMinuteUnits = 4;
constexpr int CellCount = 5;

// The 47 tinted bitmaps, loaded for all three screen classes at once.
constexpr int TintedBitmapCount = 47;

struct ClockFaceRecord {
  HDC Background;  // memory context holding the background of the class
  HBITMAP BackgroundBitmap;
  HDC CellSurface;                    // memory context each cell's bitmap is selected into
  HDC TintSurface;                    // memory context used while bitmaps are tinted
  HBITMAP Tinted[TintedBitmapCount];  // in the load list's order; null when one failed
  HBITMAP SilencedIcon;               // not tinted
  RECT Cells[CellCount];              // client coordinates
};

extern ClockFaceRecord ClockFace;
extern BOOL ClockFaceLoaded;

// What is on the screen, so that only changes are drawn.
struct ClockCacheRecord {
  int Colon;      // 1 lit, 0 dark
  int Digits[4];  // hour tens, hour units, minute tens, minute units; -1 unknown
  int AmPm;       // 0 AM, 1 PM, -1 unknown
  int Countdown;  // 0 drawn, -1 not
  int Day;
  int DayOfWeek;
  int Month;
  WORD InternetTime;  // 0xFFFF unknown
};

extern ClockCacheRecord ClockCache;

// A 24-bit top-down DIB section with the resource's picture in which every pure-yellow
// pixel has the colour; null when the bitmap cannot be loaded, measured or converted.
HBITMAP LoadTintedBitmap(HINSTANCE instance, WORD id, COLORREF colour);
// Where the silenced icon's 16x16 square lies in the main window.
RECT SilencedIconRect();
void LoadClockFace(HINSTANCE instance);
// Harmless when the face is not loaded.
void FreeClockFace();
void ResetClockCache();
// The main window's WM_PAINT: the background, the silenced icon, then every cell.
void PaintClockFace();
// The per-second update: draws the colon and what changed, and updates the text lines.
void UpdateClockFace();
void DrawClockCell(int value, int cell);
void DrawAmPm(bool pm);
void DrawCountdownBanner();
