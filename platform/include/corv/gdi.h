// Drawing: device contexts, bitmaps and DIB sections, brushes, pens, fonts and text.
//
// A device context (HDC) draws into a target: a memory context draws into the bitmap
// selected into it (a 1 x 1 stock bitmap until one is selected); a window's context draws
// into the window's part of the screen (the window system hands those out). Coordinates
// are device pixels with (0, 0) at the target's top left; everything is clipped to it.
//
//   HDC memory = CreateCompatibleDC(window_dc);
//   HGDIOBJ previous = SelectObject(memory, LoadBitmapW(instance, MAKEINTRESOURCEW(307)));
//   BitBlt(window_dc, 0, 0, 176, 180, memory, 0, 0, SRCCOPY);
//   DeleteObject(SelectObject(memory, previous));
//   DeleteDC(memory);
//
// Colours are COLORREF values 0x00BBGGRR (red in the low byte), as RGB() makes them.
// Text is drawn antialiased with DejaVu Sans whatever face is asked for (DejaVu Sans Bold
// for a weight of 600 and more), so Cyrillic renders everywhere.
//
// Every call belongs to the process's user-interface thread, as on the platform.
// Objects (bitmaps, brushes, pens, fonts) cannot be deleted while they are selected into
// a context: DeleteObject then answers FALSE and the object stays. Deleting a stock
// object does nothing.
#pragma once

#include <cstdint>

#include "corv/types.h"
#include "corv/window.h"  // POINT, RECT, HBRUSH

struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HPEN__;
using HPEN = HPEN__*;
// Any drawing object: a bitmap, brush, pen or font handle converts to it.
using HGDIOBJ = void*;

using COLORREF = DWORD;

struct SIZE {
  LONG cx;
  LONG cy;
};

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
         (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF colour) { return static_cast<BYTE>(colour & 0xFF); }
constexpr BYTE GetGValue(COLORREF colour) { return static_cast<BYTE>((colour >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF colour) { return static_cast<BYTE>((colour >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// ---- Device contexts -------------------------------------------------------------------

// A memory context whose target is a 1 x 1 stock bitmap until a bitmap is selected. The
// context it is compatible with may be null (the screen); every context is colour.
HDC CreateCompatibleDC(HDC compatible_with);
// Puts the context's objects back (they stay alive) and frees it.
BOOL DeleteDC(HDC context);
// Selects a bitmap, brush, pen or font and returns the previously selected one of that
// kind, or null on a bad handle. A bitmap can be selected into one context at a time.
HGDIOBJ SelectObject(HDC context, HGDIOBJ object);
// FALSE for a bad handle and for an object still selected into a context.
BOOL DeleteObject(HGDIOBJ object);

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;  // RGB(192, 192, 192)
constexpr int GRAY_BRUSH = 2;    // RGB(128, 128, 128)
constexpr int DKGRAY_BRUSH = 3;  // RGB(64, 64, 64)
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;  // paints nothing
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;  // "Tahoma", 9 points at the device's dots per inch
// Shared objects that are never deleted; null for an unknown index.
HGDIOBJ GetStockObject(int index);

constexpr int HORZRES = 8;   // screen width in pixels
constexpr int VERTRES = 10;  // screen height in pixels
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;  // the device's dots per inch (device.conf "dpi")
constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(HDC context, int index);

// ---- Painting windows ------------------------------------------------------------------

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;    // TRUE when WM_ERASEBKGND did not erase: the window must paint its background
  RECT rcPaint;   // what to paint, client coordinates; drawing outside it is clipped away
  BOOL fRestore;  // unused
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// Starts the painting of WM_PAINT: fills the record, sends WM_ERASEBKGND (wParam the
// context) when the invalidation asked for erasing, and validates the window. The context
// draws into the window's client area, clipped to rcPaint. Null for a bad window.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
// Ends it and frees the context.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A context for the window's client area (null window: the whole screen, bars included),
// clipped to it; ReleaseDC frees it. Drawing through it shows at once, without WM_PAINT.
HDC GetDC(HWND window);
// 1 when the context was one of GetDC's, else 0.
int ReleaseDC(HWND window, HDC context);

// ---- Bitmaps ---------------------------------------------------------------------------

struct BITMAP {
  LONG bmType;  // 0
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;  // bytes per row, a multiple of 2 (4 for DIB sections)
  WORD bmPlanes;      // 1
  WORD bmBitsPixel;
  LPVOID bmBits;  // a DIB section's pixels; null for other bitmaps
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
  DWORD biSize;  // sizeof(BITMAPINFOHEADER)
  LONG biWidth;
  LONG biHeight;        // negative: rows run top-down
  WORD biPlanes;        // 1
  WORD biBitCount;      // 24 or 32
  DWORD biCompression;  // BI_RGB
  DWORD biSizeImage;    // may be 0; the rows' 4-byte padding is always allocated
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// A colour bitmap of the screen's kind, black.
HBITMAP CreateCompatibleBitmap(HDC context, int width, int height);
// A bitmap whose pixels the program reaches directly through *bits: rows of width x 3
// (24 bits: blue, green, red) or width x 4 bytes (32 bits: blue, green, red, unused), each
// padded to a multiple of 4 bytes, top row first when biHeight is negative, bottom row
// first otherwise. Zero-filled. Drawing reads and writes those same bytes, so edits show
// at the next blit. Only 24 and 32 bits with BI_RGB; the section handle must be null.
HBITMAP CreateDIBSection(HDC context, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD offset);
// Fills a BITMAP (bitmaps) or a LOGFONTW (fonts); returns the bytes written, 0 on a bad
// handle or a buffer too small. A null buffer returns the size needed.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);

// Raster operations of BitBlt and StretchBlt: how source, destination and the selected
// brush combine.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;   // source OR destination
constexpr DWORD SRCAND = 0x008800C6;     // source AND destination
constexpr DWORD SRCINVERT = 0x00660046;  // source XOR destination
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD PATCOPY = 0x00F00021;  // the selected brush
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Copies width x height pixels; the parts outside the destination or the source are
// left out. The source may be null for BLACKNESS, WHITENESS, DSTINVERT and PATCOPY.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int source_x,
            int source_y, DWORD rop);
// As BitBlt, scaling to the destination's size (nearest pixel).
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int source_x,
                int source_y, int source_width, int source_height, DWORD rop);
// Copies the source's pixels except those equal to the transparent colour, scaling when
// the sizes differ. The source is a context or a bitmap (not selected anywhere else
// being drawn). Source pixels outside the source bitmap are left out, so a rectangle
// larger than its bitmap keeps the destination beside the picture.
BOOL TransparentImage(HDC destination, LONG x, LONG y, LONG width, LONG height, HANDLE source,
                      LONG source_x, LONG source_y, LONG source_width, LONG source_height,
                      COLORREF transparent);
// CLR_INVALID outside the target.
COLORREF GetPixel(HDC context, int x, int y);
// Returns the colour set, or CLR_INVALID outside the target.
COLORREF SetPixel(HDC context, int x, int y, COLORREF colour);

// ---- Brushes, pens and filling ----------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF colour);
// Fills left..right-1 x top..bottom-1 with the brush (the selected brush is not used).
int FillRect(HDC context, const RECT* rect, HBRUSH brush);

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
// Pens draw one pixel wide whatever the width asked for.
HPEN CreatePen(int style, int width, COLORREF colour);
// The outline with the selected pen, the inside with the selected brush.
BOOL Rectangle(HDC context, int left, int top, int right, int bottom);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// Each returns the previous value. Text is drawn on its background colour when the
// background mode is OPAQUE (the default); the defaults are black text on white.
COLORREF SetTextColor(HDC context, COLORREF colour);
COLORREF GetTextColor(HDC context);
COLORREF SetBkColor(HDC context, COLORREF colour);
COLORREF GetBkColor(HDC context);
int SetBkMode(HDC context, int mode);
int GetBkMode(HDC context);

// ---- Fonts and text --------------------------------------------------------------------

constexpr int LF_FACESIZE = 32;
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;

struct LOGFONTW {
  LONG lfHeight;  // < 0: character height in pixels; > 0: cell height; 0: the default
  LONG lfWidth;   // ignored
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;  // FW_*; 600 and above draw bold
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICW {
  LONG tmHeight;  // tmAscent + tmDescent: the height of a line
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;  // the width of "x"
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

// Null when no font file can be opened.
HFONT CreateFontIndirectW(const LOGFONTW* font);
BOOL GetTextMetricsW(HDC context, TEXTMETRICW* metrics);

// The width of the first count characters and the line height.
BOOL GetTextExtentPoint32W(HDC context, LPCWSTR text, int count, SIZE* size);
// As GetTextExtentPoint32W; also the number of characters that fit within max_extent
// pixels (fit) and, for each character, the width of the text up to and including it
// (partial_extents, count elements). fit and partial_extents may be null.
BOOL GetTextExtentExPointW(HDC context, LPCWSTR text, int count, int max_extent, int* fit,
                           int* partial_extents, SIZE* size);

constexpr UINT ETO_OPAQUE = 0x0002;   // fill the rectangle with the background colour
constexpr UINT ETO_CLIPPED = 0x0004;  // clip the text to the rectangle
// Draws count characters with the cell's top left at (x, y). advances, when given, are
// the distances from each character's start to the next one's.
BOOL ExtTextOutW(HDC context, int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                 UINT count, const int* advances);

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;  // single lines only
constexpr UINT DT_BOTTOM = 0x0008;   // single lines only
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;  // only measure: sets the rectangle's right and bottom
constexpr UINT DT_NOPREFIX = 0x0800;  // without it "&x" underlines x and "&&" shows "&"
constexpr UINT DT_END_ELLIPSIS = 0x8000;
// Draws text in a rectangle (count -1: up to the terminator), clipped to it unless
// DT_NOCLIP. Lines break at line breaks unless DT_SINGLELINE, and at spaces too with
// DT_WORDBREAK. Returns the height of the text, 0 on failure.
int DrawTextW(HDC context, LPCWSTR text, int count, RECT* rect, UINT format);
