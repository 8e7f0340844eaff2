#include "app/shell/clock_face.h"

#include "app/resources/bitmap_ids.h"
#include "app/shell/clock_layout.h"
#include "app/shell/mode_controls.h"
#include "app/shell/program_state.h"
#include "app/shell/status_texts.h"
#include "app/sound/sleep_state.h"
#include "core/settings_store.h"
#include "core/time_math.h"
#include "corv/datetime.h"
#include "corv/resources.h"

ClockFaceRecord ClockFace{};
BOOL ClockFaceLoaded = FALSE;
// Says what is on the screen now, so whoever wipes the face must call ResetClockCache or the
// unchanged parts stay missing.
ClockCacheRecord ClockCache{};

namespace {

// The bitmaps tinted at load, in this order. 215, 277 and 278 stand twice: the landscape
// face keeps its own copy of the portrait blank, the small face its own AM/PM strips.
constexpr WORD TintedLoadList[] = {
    BitmapDigitsPortrait[0],  BitmapDigitsPortrait[1],  BitmapDigitsPortrait[2],
    BitmapDigitsPortrait[3],  BitmapDigitsPortrait[4],  BitmapDigitsPortrait[5],
    BitmapDigitsPortrait[6],  BitmapDigitsPortrait[7],  BitmapDigitsPortrait[8],
    BitmapDigitsPortrait[9],  BitmapColonLitPortrait,   BitmapColonDarkPortrait,
    BitmapAmPortrait,         BitmapPmPortrait,         BitmapBlankPortrait,
    BitmapCountdownPortrait,  BitmapAmLandscape,        BitmapPmLandscape,
    BitmapCountdownLandscape, BitmapDigitsLandscape[0], BitmapDigitsLandscape[1],
    BitmapDigitsLandscape[2], BitmapDigitsLandscape[3], BitmapDigitsLandscape[4],
    BitmapDigitsLandscape[5], BitmapDigitsLandscape[6], BitmapDigitsLandscape[7],
    BitmapDigitsLandscape[8], BitmapDigitsLandscape[9], BitmapColonLitLandscape,
    BitmapColonDarkLandscape, BitmapBlankPortrait,      BitmapDigitsSmall[0],
    BitmapDigitsSmall[1],     BitmapDigitsSmall[2],     BitmapDigitsSmall[3],
    BitmapDigitsSmall[4],     BitmapDigitsSmall[5],     BitmapDigitsSmall[6],
    BitmapDigitsSmall[7],     BitmapDigitsSmall[8],     BitmapDigitsSmall[9],
    BitmapColonLitSmall,      BitmapColonDarkSmall,     BitmapBlankSmall,
    BitmapAmLandscape,        BitmapPmLandscape};
// The load loop and SlotOf both run to TintedBitmapCount, so the list must have exactly that
// length.
static_assert(sizeof TintedLoadList / sizeof TintedLoadList[0] == TintedBitmapCount);

// Where a bitmap sits in the load list: its first place, or with copy 1 its second.
constexpr int SlotOf(WORD id, int copy = 0) {
  for (int index = 0; index < TintedBitmapCount; ++index) {
    // The copy count goes down only on a match, because && skips it otherwise.
    // SlotOf(BitmapAmLandscape, 1) passes over place 16 and returns 45.
    if (TintedLoadList[index] == id && copy-- == 0) return index;
  }
  // Slot turns -1 into a null bitmap, so a wrong id shows up as an erased cell and not as an
  // error.
  return -1;
}

// Where each role of a screen class sits in the load list; -1 for none.
struct FaceSlots {
  int Digits[10];
  int Blank;
  int ColonLit;
  int ColonDark;
  int Am;
  int Pm;
  int Countdown;
};

constexpr FaceSlots SlotsOfDigits(const WORD (&digits)[10], int blank, int colon_lit,
                                  int colon_dark, int am, int pm, int countdown) {
  FaceSlots slots{{}, blank, colon_lit, colon_dark, am, pm, countdown};
  // Looks each digit up by its id, so the order of the load list can change without touching the
  // faces.
  for (int digit = 0; digit < 10; ++digit) slots.Digits[digit] = SlotOf(digits[digit]);
  return slots;
}

constexpr FaceSlots PortraitSlots =
    SlotsOfDigits(BitmapDigitsPortrait, SlotOf(BitmapBlankPortrait), SlotOf(BitmapColonLitPortrait),
                  SlotOf(BitmapColonDarkPortrait), SlotOf(BitmapAmPortrait),
                  SlotOf(BitmapPmPortrait), SlotOf(BitmapCountdownPortrait));
// Takes the second copy of the portrait blank, place 31; the portrait face uses place 14.
constexpr FaceSlots LandscapeSlots = SlotsOfDigits(
    BitmapDigitsLandscape, SlotOf(BitmapBlankPortrait, 1), SlotOf(BitmapColonLitLandscape),
    SlotOf(BitmapColonDarkLandscape), SlotOf(BitmapAmLandscape), SlotOf(BitmapPmLandscape),
    SlotOf(BitmapCountdownLandscape));
// Uses the second copies of the landscape AM/PM strips and has no countdown strip, hence the -1.
constexpr FaceSlots SmallSlots = SlotsOfDigits(
    BitmapDigitsSmall, SlotOf(BitmapBlankSmall), SlotOf(BitmapColonLitSmall),
    SlotOf(BitmapColonDarkSmall), SlotOf(BitmapAmLandscape, 1), SlotOf(BitmapPmLandscape, 1), -1);

const FaceSlots& CurrentSlots() {
  if (ScreenClass == 0) return SmallSlots;
  if (ScreenClass == -1) return LandscapeSlots;
  // Any class other than 0 and -1 counts as portrait here.
  return PortraitSlots;
}

constexpr COLORREF TransparentBlack = 0;
constexpr int AmPmHeight = 22;
constexpr int CountdownHeight = 23;
constexpr int IconSize = 16;
// The same on all faces, unlike the digit width, which comes from the layout.
constexpr int ColonWidth = 20;

HBITMAP Slot(int index) { return index >= 0 ? ClockFace.Tinted[index] : nullptr; }

// The size of the background in pixels for each screen class; PaintClockFace fills whatever the
// client area has beyond it.
SIZE BackgroundSize() {
  if (ScreenClass == -1) return SIZE{320, 186};
  if (ScreenClass == 0) return SIZE{176, 180};
  return SIZE{240, 266};
}

// Erases the rectangle from the background and draws the bitmap over it with black
// transparent; without a bitmap only the erasing happens.
void DrawBitmapAt(const RECT& rect, HBITMAP bitmap) {
  if (!ClockFaceLoaded) return;
  const LONG width = rect.right - rect.left;
  const LONG height = rect.bottom - rect.top;
  HDC window = GetDC(MainWindow);
  if (window == nullptr) return;
  // The background lies at the client area's origin, so the same coordinates serve as source and
  // target.
  BitBlt(window, rect.left, rect.top, width, height, ClockFace.Background, rect.left, rect.top,
         SRCCOPY);
  if (bitmap != nullptr) {
    // The bitmap stays selected until the next one replaces it. That is why FreeClockFace deletes
    // this context before the bitmaps.
    SelectObject(ClockFace.CellSurface, bitmap);
    // Source and target have the same size, so nothing is scaled: a rectangle has to be given in
    // the bitmap's own size.
    TransparentImage(window, rect.left, rect.top, width, height, ClockFace.CellSurface, 0, 0, width,
                     height, TransparentBlack);
  }
  ReleaseDC(MainWindow, window);
}

void DrawSilencedIcon() { DrawBitmapAt(SilencedIconRect(), ClockFace.SilencedIcon); }

// Right and bottom edges are exclusive, so rectangles that merely touch do not intersect.
bool Intersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Drawing a strip erases what lies under it; where the silenced icon shares that place
// (the small face's AM/PM strip) the icon is drawn again so that it does not vanish.
void RestoreIconUnder(const RECT& strip) {
  if (Settings.Silenced && Intersect(strip, SilencedIconRect())) DrawSilencedIcon();
}

// Lays the five cells out from left to right, with a gap inside each pair of digits and none
// beside the colon. For example, with x0 = 10, digits 40 wide and a gap of 2, the hours stand at
// 10 and 52, the colon at 92 and the minutes at 112 and 154. The result is stored, so a changed
// layout needs a new load.
void ComputeCells() {
  const ClockLayoutRecord& layout = ClockLayout;
  const LONG top = layout.ClockTop + 10;
  const LONG bottom = top + layout.DigitHeight;
  const LONG x0 = layout.AreaLeft + layout.CellMargin;
  const LONG hour_units = x0 + layout.DigitGap + layout.DigitWidth;
  const LONG colon = x0 + layout.DigitGap + 2 * layout.DigitWidth;
  const LONG minute_tens = colon + ColonWidth;
  const LONG minute_units = minute_tens + layout.DigitWidth + layout.DigitGap;
  ClockFace.Cells[CellHourTens] = RECT{x0, top, x0 + layout.DigitWidth, bottom};
  ClockFace.Cells[CellHourUnits] = RECT{hour_units, top, hour_units + layout.DigitWidth, bottom};
  ClockFace.Cells[CellColon] = RECT{colon, top, colon + ColonWidth, bottom};
  ClockFace.Cells[CellMinuteTens] = RECT{minute_tens, top, minute_tens + layout.DigitWidth, bottom};
  ClockFace.Cells[CellMinuteUnits] =
      RECT{minute_units, top, minute_units + layout.DigitWidth, bottom};
}

// Whole minutes to the countdown's finish, never below 0 (a finish already passed shows
// 00:00) and never beyond what four digits can show.
// Counted in universal time when the countdown's due moment is known, so that a change
// of the zone does not move what is left.
LONGLONG CountdownMinutesLeft() {
  LONGLONG left = 0;
  if (Settings.CountdownDueUniversal != 0) {
    left = Settings.CountdownDueUniversal + 59 * UnitsPerSecond - UniversalNowUnits();
  } else {
    left = FileTimeUnits(Settings.CountdownFinish) - LocalNowUnits();
  }
  LONGLONG minutes = left / UnitsPerSecond / 60;
  if (minutes < 0) return 0;
  constexpr LONGLONG MostMinutes = 99 * 60 + 59;
  return minutes > MostMinutes ? MostMinutes : minutes;
}

// Draws a digit cell only when its value differs from what the cache says is shown.
// The colon's lit and dark pictures differ only in their dots. Once the cell shows one of
// them whole, the other is drawn only where the two differ, so a tick erases and draws two
// small rectangles instead of the whole cell; the window shows the same pixels either way.
constexpr int MaxColonBands = 4;

struct ColonDifferenceRecord {
  HBITMAP Lit;  // the pair measured, over a cell of Width x Height; null before the first
  HBITMAP Dark;
  LONG Width;
  LONG Height;
  int BandCount;              // -1: the pair cannot be compared, and the whole cell is drawn
  RECT Bands[MaxColonBands];  // runs of rows that differ, as wide as their differences;
                              // cell coordinates
};

ColonDifferenceRecord ColonDifference{};
// The colon cell shows a whole lit or dark colon of the measured pair (not after a paint,
// which erases it), at ColonWholeCell.
bool ColonCellWhole = false;
RECT ColonWholeCell{};

// A picture's pixel as the cell shows it: black (transparent) outside the picture.
DWORD ColonPixel(const BITMAP& picture, LONG x, LONG y) {
  if (x >= picture.bmWidth || y >= picture.bmHeight) return 0;
  const BYTE* pixel = static_cast<const BYTE*>(picture.bmBits) + y * picture.bmWidthBytes + x * 3;
  return DWORD{pixel[0]} | DWORD{pixel[1]} << 8 | DWORD{pixel[2]} << 16;
}

// Compares the two pictures over a cell of width x height, as drawn there: the tinted
// pictures are 24-bit top-down DIB sections, and the lit and dark ones need not be of one
// size.
void MeasureColonDifference(HBITMAP lit, HBITMAP dark, LONG width, LONG height) {
  ColonDifferenceRecord& difference = ColonDifference;
  difference = ColonDifferenceRecord{lit, dark, width, height, -1, {}};
  BITMAP a{};
  BITMAP b{};
  if (lit == nullptr || dark == nullptr || GetObjectW(lit, sizeof a, &a) == 0 ||
      GetObjectW(dark, sizeof b, &b) == 0 || a.bmBits == nullptr || b.bmBits == nullptr ||
      a.bmBitsPixel != 24 || b.bmBitsPixel != 24) {
    return;
  }
  int count = 0;
  RECT band{0, 0, 0, 0};  // the run of differing rows being gathered; empty between runs
  for (LONG y = 0; y <= height; ++y) {
    LONG left = width;
    LONG right = 0;
    for (LONG x = 0; y < height && x < width; ++x) {
      if (ColonPixel(a, x, y) == ColonPixel(b, x, y)) continue;
      if (x < left) left = x;
      right = x + 1;
    }
    if (left < right) {
      band = band.bottom > band.top ? RECT{left < band.left ? left : band.left, band.top,
                                           right > band.right ? right : band.right, y + 1}
                                    : RECT{left, y, right, y + 1};
      continue;
    }
    // A row alike in both (or the end) closes the run.
    if (band.bottom > band.top) {
      if (count == MaxColonBands) return;
      difference.Bands[count++] = band;
    }
    band = RECT{0, 0, 0, 0};
  }
  difference.BandCount = count;
}

// The colon, lit or dark: where the cell shows the other whole, only what differs.
void DrawColon(bool lit) {
  const FaceSlots& slots = CurrentSlots();
  HBITMAP lit_bitmap = Slot(slots.ColonLit);
  HBITMAP dark_bitmap = Slot(slots.ColonDark);
  const RECT& cell = ClockFace.Cells[CellColon];
  const LONG width = cell.right - cell.left;
  const LONG height = cell.bottom - cell.top;
  if (ColonDifference.Lit != lit_bitmap || ColonDifference.Dark != dark_bitmap ||
      ColonDifference.Width != width || ColonDifference.Height != height) {
    MeasureColonDifference(lit_bitmap, dark_bitmap, width, height);
    ColonCellWhole = false;
  }
  if (!ColonCellWhole || !SameRect(cell, ColonWholeCell) || ColonDifference.BandCount < 0) {
    DrawClockCell(lit ? 1 : 0, CellColon);
    ColonCellWhole = ClockFaceLoaded && lit_bitmap != nullptr && dark_bitmap != nullptr;
    ColonWholeCell = cell;
    return;
  }
  if (!ClockFaceLoaded) return;
  HDC window = GetDC(MainWindow);
  if (window == nullptr) return;
  SelectObject(ClockFace.CellSurface, lit ? lit_bitmap : dark_bitmap);
  for (int index = 0; index < ColonDifference.BandCount; ++index) {
    const RECT& band = ColonDifference.Bands[index];
    const LONG x = cell.left + band.left;
    const LONG y = cell.top + band.top;
    const LONG band_width = band.right - band.left;
    const LONG band_height = band.bottom - band.top;
    BitBlt(window, x, y, band_width, band_height, ClockFace.Background, x, y, SRCCOPY);
    TransparentImage(window, x, y, band_width, band_height, ClockFace.CellSurface, band.left,
                     band.top, band_width, band_height, TransparentBlack);
  }
  ReleaseDC(MainWindow, window);
}

// Draws a digit cell only when its value differs from what the cache says is shown.
void DrawIfChanged(int cell, int value) {
  // The colon has no place in Digits, so the cells after it move down by one.
  int& shown = ClockCache.Digits[cell < CellColon ? cell : cell - 1];
  if (shown == value) return;
  shown = value;
  DrawClockCell(value, cell);
}

}  // namespace

// Loads a bitmap and returns a 24-bit copy in which pure yellow is replaced by the colour, or null
// on failure. The caller owns the result and has to delete it. ClockFace.TintSurface must exist
// already, since it serves as the source context of the copy.
HBITMAP LoadTintedBitmap(HINSTANCE instance, WORD id, COLORREF colour) {
  // 1. and 2.
  HBITMAP loaded = LoadBitmapW(instance, MAKEINTRESOURCEW(id));
  if (loaded == nullptr) return nullptr;
  BITMAP measure{};
  if (GetObjectW(loaded, sizeof measure, &measure) == 0) {
    DeleteObject(loaded);
    return nullptr;
  }
  const LONG width = measure.bmWidth;
  const LONG height = measure.bmHeight;

  // 3. Rows of 24-bit pixels are padded to a multiple of 4 bytes, and the image size
  // counts that padding.
  const LONG stride = (width * 3 + 3) & ~3;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height stores the top row first, so row y starts at y * stride.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(stride * height);
  void* bits = nullptr;
  // The memory behind bits belongs to the section and goes when the section is deleted.
  HBITMAP section =
      CreateDIBSection(ClockFace.TintSurface, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr || bits == nullptr) {
    if (section != nullptr) DeleteObject(section);
    DeleteObject(loaded);
    return nullptr;
  }

  // 4.
  HDC copy = CreateCompatibleDC(ClockFace.TintSurface);
  HGDIOBJ tint_previous = SelectObject(ClockFace.TintSurface, loaded);
  HGDIOBJ copy_previous = SelectObject(copy, section);
  BitBlt(copy, 0, 0, width, height, ClockFace.TintSurface, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a context, so the previous one goes back
  // first.
  SelectObject(ClockFace.TintSurface, tint_previous);
  DeleteObject(loaded);
  // A bitmap can be selected into only one memory context at a time; the section must be free
  // again before DrawBitmapAt selects it.
  SelectObject(copy, copy_previous);
  DeleteDC(copy);

  // 5. Pixels are blue, green, red.
  const BYTE blue = static_cast<BYTE>((colour >> 16) & 0xFF);
  // A COLORREF holds red in its lowest byte: 0x00123456 means red 0x56, green 0x34 and blue 0x12.
  const BYTE green = static_cast<BYTE>((colour >> 8) & 0xFF);
  const BYTE red = static_cast<BYTE>(colour & 0xFF);
  BYTE* rows = static_cast<BYTE*>(bits);
  for (LONG y = 0; y < height; ++y) {
    BYTE* pixel = rows + static_cast<size_t>(y) * stride;
    for (LONG x = 0; x < width; ++x, pixel += 3) {
      // Only exact yellow is tinted. Black stays black, which DrawBitmapAt needs for the
      // transparent parts.
      if (pixel[0] == 0x00 && pixel[1] == 0xFF && pixel[2] == 0xFF) {
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
      }
    }
  }
  return section;
}

// Computed from the current layout on each call, because both the drawing and the overlap test of
// the strips need the same place.
RECT SilencedIconRect() {
  const ClockLayoutRecord& layout = ClockLayout;
  LONG x = ScreenClass == -1 ? layout.AreaLeft - 2 : layout.AreaLeft + 2;
  LONG y = ScreenClass == 0 ? layout.ClockTop - 10 : layout.ClockTop - StripAboveClock;
  return RECT{x, y, x + IconSize, y + IconSize};
}

// Builds everything the drawing methods need for the current screen class and colour. A change of
// either shows only after another load, which first frees the old face.
void LoadClockFace(HINSTANCE instance) {
  if (ClockFaceLoaded) FreeClockFace();
  // 1.
  ClockFace.TintSurface = CreateCompatibleDC(nullptr);
  HDC window = GetDC(MainWindow);
  ClockFace.CellSurface = CreateCompatibleDC(window);
  ClockFace.Background = CreateCompatibleDC(window);
  ReleaseDC(MainWindow, window);

  // 2.
  WORD background = ScreenClass == -1  ? BitmapBackgroundLandscape
                    : ScreenClass == 0 ? BitmapBackgroundSmall
                                       : BitmapBackgroundPortrait;
  ClockFace.BackgroundBitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(background));
  // If the background fails to load, the context keeps its default bitmap and the load goes on.
  if (ClockFace.BackgroundBitmap != nullptr) {
    SelectObject(ClockFace.Background, ClockFace.BackgroundBitmap);
  }

  // 3.
  for (int index = 0; index < TintedBitmapCount; ++index) {
    // A bitmap that fails leaves a null entry; its cell is then erased but not drawn.
    ClockFace.Tinted[index] = LoadTintedBitmap(instance, TintedLoadList[index], Settings.Color);
  }

  // 4. and 5.
  ComputeCells();
  ClockFace.SilencedIcon = LoadBitmapW(
      instance, MAKEINTRESOURCEW(ScreenClass == 0 ? BitmapSilencedIconSmall : BitmapSilencedIcon));

  // 6.
  ClockFaceLoaded = TRUE;
}

void FreeClockFace() {
  if (!ClockFaceLoaded) return;
  ClockFaceLoaded = FALSE;
  // The bitmaps' handles may come back for other bitmaps.
  ColonDifference = ColonDifferenceRecord{};
  ColonCellWhole = false;
  // Freeing a context puts its objects back, so the bitmaps selected into them can go.
  DeleteDC(ClockFace.CellSurface);
  DeleteDC(ClockFace.Background);
  ClockFace.CellSurface = nullptr;
  ClockFace.Background = nullptr;
  if (ClockFace.BackgroundBitmap != nullptr) DeleteObject(ClockFace.BackgroundBitmap);
  ClockFace.BackgroundBitmap = nullptr;
  for (HBITMAP& bitmap : ClockFace.Tinted) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    bitmap = nullptr;
  }
  if (ClockFace.SilencedIcon != nullptr) DeleteObject(ClockFace.SilencedIcon);
  ClockFace.SilencedIcon = nullptr;
  DeleteDC(ClockFace.TintSurface);
  ClockFace.TintSurface = nullptr;
}

void ResetClockCache() {
  ClockCache.Colon = 0;
  ColonCellWhole = false;
  for (int& digit : ClockCache.Digits) digit = -1;
  ClockCache.AmPm = -1;
  ClockCache.Countdown = -1;
  ClockCache.Day = -1;
  ClockCache.DayOfWeek = -1;
  ClockCache.Month = -1;
  ClockCache.InternetTime = 0xFFFF;
}

// Draws one cell without looking at the cache or changing it. For the colon, 1 means lit and
// anything else dark; in a digit cell a value outside 0 to 9 only erases. An unknown cell is
// ignored.
void DrawClockCell(int value, int cell) {
  if (cell < 0 || cell >= CellCount) return;
  const FaceSlots& slots = CurrentSlots();
  HBITMAP bitmap = nullptr;
  if (cell == CellColon) {
    bitmap = Slot(value == 1 ? slots.ColonLit : slots.ColonDark);
  } else if (value >= 0 && value <= 9) {
    // A 12-hour clock hides the leading zero, so 09:05 reads 9:05. A countdown keeps it.
    const bool blank = cell == CellHourTens && value == 0 && !Settings._24HourTime &&
                       OperatingMode != ModeCountdown;
    bitmap = Slot(blank ? slots.Blank : slots.Digits[value]);
  }
  DrawBitmapAt(ClockFace.Cells[cell], bitmap);
}

void DrawAmPm(bool pm) {
  const ClockLayoutRecord& layout = ClockLayout;
  // The strip's left edge and width go with the bitmap of each face, as they also decide how much
  // of the bitmap is copied.
  LONG x = ScreenClass == 1    ? layout.AreaLeft + 21
           : ScreenClass == -1 ? layout.AreaLeft + 34
                               : layout.AreaLeft;
  LONG width = ScreenClass == 1 ? 200 : 180;
  LONG y = layout.ClockTop - StripAboveClock;
  RECT strip{x, y, x + width, y + AmPmHeight};
  const FaceSlots& slots = CurrentSlots();
  DrawBitmapAt(strip, Slot(pm ? slots.Pm : slots.Am));
  // Needed after the strip is drawn, since DrawBitmapAt erases the whole rectangle first.
  RestoreIconUnder(strip);
}

void DrawCountdownBanner() {
  // SmallSlots has no countdown bitmap; going on would only erase the strip's place.
  if (ScreenClass == 0) return;
  const ClockLayoutRecord& layout = ClockLayout;
  LONG x = ScreenClass == 1 ? layout.AreaLeft + 20 : layout.AreaLeft + 38;
  LONG width = ScreenClass == 1 ? 200 : 180;
  LONG y = layout.ClockTop - StripAboveClock;
  RECT strip{x, y, x + width, y + CountdownHeight};
  DrawBitmapAt(strip, Slot(CurrentSlots().Countdown));
  RestoreIconUnder(strip);
}

// Repaints from the back to the front: background, black borders, icon, then the changing parts.
// BeginPaint and EndPaint also mark the window as painted, so that the system stops asking for it.
void PaintClockFace() {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(MainWindow, &paint);
  if (context == nullptr) return;
  if (ClockFaceLoaded) {
    // 1.
    SIZE size = BackgroundSize();
    BitBlt(context, 0, 0, size.cx, size.cy, ClockFace.Background, 0, 0, SRCCOPY);
    // A client area larger than the background (the portrait and landscape faces are two
    // rows short of theirs) is black there too, not the class's grey.
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT below{0, size.cy, ClockLayout.ClientWidth, ClockLayout.ClientHeight};
    const RECT beside{size.cx, 0, ClockLayout.ClientWidth, size.cy};
    // A client area no larger than the background gives an empty or reversed rectangle, which is
    // skipped.
    if (below.bottom > below.top) FillRect(context, &below, black);
    if (beside.right > beside.left) FillRect(context, &beside, black);

    // 2. The older flavour frames the portrait and small faces in black.
    if (!IsOsVersion5 && ScreenClass != -1) {
      const LONG width = ClockLayout.ClientWidth;
      const LONG height = ClockLayout.ClientHeight;
      // Left, top, bottom and right bar, each 2 pixels thick, with the frame starting at y = 25.
      const RECT bars[4] = {{0, 25, 2, height},
                            {0, 25, width, 27},
                            {0, height - 2, width, height},
                            {width - 2, 25, width, height}};
      for (const RECT& bar : bars) FillRect(context, &bar, black);
    }
  }

  // 3.
  if (OperatingMode == ModeClock || OperatingMode == ModeCountdown) UpdateNextAlarmLine();

  // 4. and 5.
  if (Settings.Silenced) DrawSilencedIcon();
  // The background has just covered all cells, so the cache must forget them before
  // UpdateClockFace runs; otherwise unchanged digits would stay blank. The strips drawn there put
  // the icon back where they cross it.
  ResetClockCache();
  UpdateClockFace();
  EndPaint(MainWindow, &paint);
}

void UpdateClockFace() {
  // 1. The colon is lit one second and dark the next; a paused player's texts blink with it.
  if (ClockCache.Colon == 1) {
    DrawColon(false);
    if (SleepPaused) BlinkSleepTexts(false);
    ClockCache.Colon = 0;
  } else {
    DrawColon(true);
    if (SleepPaused) BlinkSleepTexts(true);
    ClockCache.Colon = 1;
  }

  // 2. One reading of the clock serves the digits and the date line, so the two never
  // straddle a midnight.
  SYSTEMTIME now{};
  GetLocalTime(&now);
  int hours = 0;
  int minutes = 0;
  if (OperatingMode == ModeCountdown) {
    LONGLONG total = CountdownMinutesLeft();
    hours = static_cast<int>(total / 60);
    minutes = static_cast<int>(total - 60 * hours);
    if (ClockCache.Countdown < 0) {
      DrawCountdownBanner();
      ClockCache.Countdown = 0;
    }
  } else {
    hours = now.wHour;
    minutes = now.wMinute;
    if (!Settings._24HourTime) {
      if (hours >= 12) {
        if (ClockCache.AmPm != 1) {
          DrawAmPm(true);
          ClockCache.AmPm = 1;
        }
        if (hours > 12) hours -= 12;
      } else if (ClockCache.AmPm != 0) {
        DrawAmPm(false);
        ClockCache.AmPm = 0;
      }
    }
  }

  // 3. A 12-hour clock shows the hour after midnight as 12.
  int tens = 0;
  int units = 0;
  if (hours > 9 || OperatingMode == ModeCountdown) {
    tens = hours / 10;
    units = hours % 10;
  } else if (Settings._24HourTime || hours != 0) {
    tens = 0;
    units = hours;
  } else {
    tens = 1;
    units = 2;
  }
  DrawIfChanged(CellHourTens, tens);
  DrawIfChanged(CellHourUnits, units);

  // 4.
  DrawIfChanged(CellMinuteTens, minutes / 10);
  DrawIfChanged(CellMinuteUnits, minutes % 10);

  // 5.
  if (OperatingMode == ModeSleep) {
    UpdateSleepTexts();
    return;
  }
  bool redraw_next_alarm = false;
  const SYSTEMTIME& today = now;
  if (today.wDay != ClockCache.Day || today.wDayOfWeek != ClockCache.DayOfWeek ||
      today.wMonth != ClockCache.Month) {
    ClockCache.Day = today.wDay;
    ClockCache.DayOfWeek = today.wDayOfWeek;
    ClockCache.Month = today.wMonth;
    UpdateDateLine(today.wDayOfWeek, today.wMonth - 1, today.wDay);
    redraw_next_alarm = true;
  }
  const WORD beats = static_cast<WORD>(InternetTimeBeats());
  if (beats != ClockCache.InternetTime) {
    UpdateInternetTime(beats);
    ClockCache.InternetTime = beats;
    redraw_next_alarm = true;
  }
  // The last rows of the date and internet-time lines lie under the first rows of the
  // next-alarm line; redrawing either covers the top of the next alarm's text, so that
  // line is drawn again over them.
  if (redraw_next_alarm && NextAlarmLine != nullptr) InvalidateRect(NextAlarmLine, nullptr, FALSE);
}
