// Bitmaps, DIB sections and blits, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>

#include "corv/gdi.h"
#include "gdi/surface.h"
#include "platform/gdi/gdi_fixture.h"

namespace {

using corv::gdi::Surface;
using corv::testing::MemoryCanvas;
using corv::testing::surface_pixel;

constexpr COLORREF Yellow = RGB(255, 255, 0);
constexpr COLORREF NearYellow = RGB(254, 255, 0);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

HBITMAP make_dib(int width, int height, int bits, bool top_down, void** pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = top_down ? -height : height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bits);
  info.bmiHeader.biCompression = BI_RGB;
  // Unpadded, as a caller may well compute it; the rows are padded regardless.
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width * height * bits / 8);
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

// A clock digit's worth of picture: pure yellow where (x + y) % 3 == 0, a yellow that is
// one step off where (x + y) % 3 == 1, black elsewhere.
COLORREF digit_pattern(int x, int y) {
  switch ((x + y) % 3) {
    case 0:
      return Yellow;
    case 1:
      return NearYellow;
    default:
      return Black;
  }
}

// The tinting walk a program does: every pure-yellow pixel of every padded row.
void tint_yellow(BYTE* bits, int width, int height, int stride, COLORREF colour) {
  for (int y = 0; y < height; ++y) {
    BYTE* row = bits + y * stride;
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = row + x * 3;
      if (pixel[0] == 0x00 && pixel[1] == 0xFF && pixel[2] == 0xFF) {
        pixel[0] = GetBValue(colour);
        pixel[1] = GetGValue(colour);
        pixel[2] = GetRValue(colour);
      }
    }
  }
}

// Picture: a 29 x 60 digit pattern is copied into a 24-bit top-down DIB section, tinted
// red through its bits, and blitted onto a blue 32 x 62 surface at (1, 1). Expected: the
// pattern with every pure-yellow pixel red, the one-off yellow untouched, black kept, and
// the blue border around it intact (the padding byte after each row is no pixel).
TEST(DibSection, TintThroughPaddedRowsAndBlitBack) {
  constexpr int Width = 29;
  constexpr int Height = 60;
  MemoryCanvas picture(Width, Height, Black);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) SetPixel(picture.dc(), x, y, digit_pattern(x, y));
  }

  void* bits = nullptr;
  HBITMAP dib = make_dib(Width, Height, 24, true, &bits);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  BITMAP record{};
  ASSERT_EQ(GetObjectW(dib, sizeof record, &record), static_cast<int>(sizeof record));
  EXPECT_EQ(record.bmWidth, Width);
  EXPECT_EQ(record.bmHeight, Height);
  EXPECT_EQ(record.bmWidthBytes, 88);
  EXPECT_EQ(record.bmBitsPixel, 24);
  EXPECT_EQ(record.bmBits, bits);

  HDC temporary = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(temporary, dib);
  ASSERT_TRUE(BitBlt(temporary, 0, 0, Width, Height, picture.dc(), 0, 0, SRCCOPY));
  SelectObject(temporary, previous);

  // Mark every padding byte: none of them may show up as a pixel.
  BYTE* bytes = static_cast<BYTE*>(bits);
  for (int y = 0; y < Height; ++y) bytes[y * 88 + 87] = 0xA5;
  tint_yellow(bytes, Width, Height, 88, Red);

  Surface surface(Width + 3, Height + 2);
  corv::testing::fill_surface(surface, Blue);
  HDC screen = corv::gdi::create_surface_dc(&surface);
  previous = SelectObject(temporary, dib);
  ASSERT_TRUE(BitBlt(screen, 1, 1, Width + 1, Height, temporary, 0, 0, SRCCOPY));
  SelectObject(temporary, previous);

  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      COLORREF expected = digit_pattern(x, y) == Yellow ? Red : digit_pattern(x, y);
      ASSERT_EQ(surface_pixel(surface, x + 1, y + 1), expected) << "x " << x << " y " << y;
    }
    // The column after the picture: the blit was one pixel wider than the source.
    EXPECT_EQ(surface_pixel(surface, Width + 1, y + 1), Blue) << "row " << y;
    EXPECT_EQ(surface_pixel(surface, 0, y + 1), Blue);
  }
  EXPECT_EQ(surface_pixel(surface, 1, 0), Blue);
  EXPECT_EQ(surface_pixel(surface, 1, Height + 1), Blue);

  DeleteDC(screen);
  DeleteDC(temporary);
  EXPECT_TRUE(DeleteObject(dib));
}

// Rows in memory: bottom row first unless the height is negative; 32-bit rows are four
// bytes a pixel (blue, green, red, unused).
TEST(DibSection, RowOrderAndPixelLayout) {
  struct Case {
    int bits;
    bool top_down;
    int stride;
  };
  const Case cases[] = {{24, true, 12}, {24, false, 12}, {32, true, 12}, {32, false, 12}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.bits << " bits, top-down " << test.top_down);
    void* bits = nullptr;
    HBITMAP dib = make_dib(3, 2, test.bits, test.top_down, &bits);
    ASSERT_NE(dib, nullptr);
    BYTE* first_row = static_cast<BYTE*>(bits);
    BYTE* second_pixel = first_row + test.bits / 8;
    second_pixel[0] = 0x30;  // blue
    second_pixel[1] = 0x20;  // green
    second_pixel[2] = 0x10;  // red
    HDC context = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(context, dib);
    const int memory_first_row = test.top_down ? 0 : 1;
    EXPECT_EQ(GetPixel(context, 1, memory_first_row), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(GetPixel(context, 1, 1 - memory_first_row), Black);
    // Drawing lands in the same bytes.
    SetPixel(context, 0, 1 - memory_first_row, RGB(1, 2, 3));
    BYTE* other_row = first_row + test.stride;
    EXPECT_EQ(other_row[0], 3);
    EXPECT_EQ(other_row[1], 2);
    EXPECT_EQ(other_row[2], 1);
    SelectObject(context, previous);
    DeleteDC(context);
    DeleteObject(dib);
  }
}

TEST(DibSection, RefusesWhatItCannotHold) {
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(make_dib(0, 4, 24, true, &bits), nullptr);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(make_dib(4, 4, 8, true, &bits), nullptr);
  EXPECT_EQ(make_dib(100000, 4, 24, true, &bits), nullptr);
}

// Source: a 4 x 4 bitmap whose pixel (x, y) is RGB(10 + 40x, 10 + 40y, 100). Destination:
// a black 8 x 8 surface. Each case blits the whole source somewhere; expected: the part
// that lands inside both bitmaps is copied, the rest of the surface stays black.
TEST(BitBlt, ClipsAtEveryEdge) {
  auto source_colour = [](int x, int y) {
    return RGB(static_cast<BYTE>(10 + 40 * x), static_cast<BYTE>(10 + 40 * y), 100);
  };
  MemoryCanvas source(4, 4, Black);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) SetPixel(source.dc(), x, y, source_colour(x, y));
  }
  struct Case {
    int x, y, source_x, source_y;
    RECT drawn;  // on the surface
  };
  const Case cases[] = {
      {2, 2, 0, 0, {2, 2, 6, 6}},    // wholly inside
      {-2, -1, 0, 0, {0, 0, 2, 3}},  // off the top left
      {6, 5, 0, 0, {6, 5, 8, 8}},    // off the bottom right
      {1, 1, 2, 3, {1, 1, 3, 2}},    // source runs off its bitmap
      {1, 1, -1, -2, {2, 3, 5, 5}},  // source starts before its bitmap
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "at " << test.x << "," << test.y << " from " << test.source_x
                                    << "," << test.source_y);
    Surface surface(8, 8);
    HDC screen = corv::gdi::create_surface_dc(&surface);
    ASSERT_TRUE(
        BitBlt(screen, test.x, test.y, 4, 4, source.dc(), test.source_x, test.source_y, SRCCOPY));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= test.drawn.left && x < test.drawn.right && y >= test.drawn.top &&
                            y < test.drawn.bottom;
        COLORREF expected =
            inside ? source_colour(x - test.x + test.source_x, y - test.y + test.source_y) : Black;
        ASSERT_EQ(surface_pixel(surface, x, y), expected) << "x " << x << " y " << y;
      }
    }
    std::vector<RECT> damage = surface.take_damage();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].left, test.drawn.left);
    EXPECT_EQ(damage[0].top, test.drawn.top);
    EXPECT_EQ(damage[0].right, test.drawn.right);
    EXPECT_EQ(damage[0].bottom, test.drawn.bottom);
    DeleteDC(screen);
  }
}

// Picture, one row: destination red; source 4 x 1 yellow, black, yellow, blue.
// SRCCOPY copies all; SRCPAINT ORs (red | blue = magenta); SRCAND ANDs; BLACKNESS and
// WHITENESS ignore the source.
TEST(BitBlt, RasterOperations) {
  const COLORREF source_row[] = {Yellow, Black, Yellow, Blue};
  MemoryCanvas source(4, 1, Black);
  for (int x = 0; x < 4; ++x) SetPixel(source.dc(), x, 0, source_row[x]);
  struct Case {
    DWORD rop;
    COLORREF expected[4];
  };
  const Case cases[] = {
      {SRCCOPY, {Yellow, Black, Yellow, Blue}},
      {SRCPAINT, {Yellow, Red, Yellow, RGB(255, 0, 255)}},
      {SRCAND, {Red, Black, Red, Black}},
      {SRCINVERT, {RGB(0, 255, 0), Red, RGB(0, 255, 0), RGB(255, 0, 255)}},
      {BLACKNESS, {Black, Black, Black, Black}},
      {WHITENESS, {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << test.rop);
    MemoryCanvas destination(4, 1, Red);
    ASSERT_TRUE(BitBlt(destination.dc(), 0, 0, 4, 1, source.dc(), 0, 0, test.rop));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(destination.at(x, 0), test.expected[x]) << "x " << x;
  }
}

// Scrolling within one bitmap: the rows move without smearing.
TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
  MemoryCanvas canvas(1, 6, Black);
  for (int y = 0; y < 6; ++y) SetPixel(canvas.dc(), 0, y, RGB(static_cast<BYTE>(y * 10), 0, 0));
  ASSERT_TRUE(BitBlt(canvas.dc(), 0, 2, 1, 4, canvas.dc(), 0, 0, SRCCOPY));
  const BYTE expected[] = {0, 10, 0, 10, 20, 30};
  for (int y = 0; y < 6; ++y) EXPECT_EQ(canvas.at(0, y), RGB(expected[y], 0, 0)) << y;
}

// Picture, one row of 7: destination red; a 3 x 1 source black, yellow, blue with black
// transparent, drawn at x = 1. Expected: red, red, yellow, blue, red, red, red. Asking
// for 5 x 1 from the 3-wide bitmap draws only its own 3 pixels; a 2x stretch doubles each
// source pixel.
TEST(TransparentImage, LeavesOutTheKeyColour) {
  MemoryCanvas source(3, 1, Black);
  SetPixel(source.dc(), 1, 0, Yellow);
  SetPixel(source.dc(), 2, 0, Blue);
  struct Case {
    const char* name;
    bool from_bitmap;
    int width, source_width;
    COLORREF expected[7];
  };
  const Case cases[] = {
      {"from a context", false, 3, 3, {Red, Red, Yellow, Blue, Red, Red, Red}},
      {"from a bitmap", true, 3, 3, {Red, Red, Yellow, Blue, Red, Red, Red}},
      {"rectangle wider than the bitmap", false, 5, 5, {Red, Red, Yellow, Blue, Red, Red, Red}},
      {"stretched twice", false, 6, 3, {Red, Red, Red, Yellow, Yellow, Blue, Blue}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    MemoryCanvas destination(7, 1, Red);
    HANDLE from = test.from_bitmap ? static_cast<HANDLE>(source.bitmap()) : source.dc();
    ASSERT_TRUE(TransparentImage(destination.dc(), 1, 0, test.width, 1, from, 0, 0,
                                 test.source_width, 1, Black));
    for (int x = 0; x < 7; ++x) EXPECT_EQ(destination.at(x, 0), test.expected[x]) << "x " << x;
  }
}

// Picture: a 4 x 4 surface, all black; FillRect over (1, 1)-(3, 3) with a green brush.
// Expected: exactly the 2 x 2 square at (1, 1) green (right and bottom exclusive). A
// rectangle past the edge fills up to it; NULL_BRUSH paints nothing.
TEST(FillRect, FillsLeftTopInclusiveRightBottomExclusive) {
  constexpr COLORREF Green = RGB(0, 200, 0);
  struct Case {
    RECT rect;
    bool hollow;
    RECT expected;
  };
  const Case cases[] = {
      {{1, 1, 3, 3}, false, {1, 1, 3, 3}},
      {{-5, 2, 10, 9}, false, {0, 2, 4, 4}},
      {{3, 3, 1, 1}, false, {0, 0, 0, 0}},
      {{0, 0, 4, 4}, true, {0, 0, 0, 0}},
  };
  for (const Case& test : cases) {
    Surface surface(4, 4);
    HDC screen = corv::gdi::create_surface_dc(&surface);
    HBRUSH brush =
        test.hollow ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(Green);
    ASSERT_TRUE(FillRect(screen, &test.rect, brush));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const bool inside = x >= test.expected.left && x < test.expected.right &&
                            y >= test.expected.top && y < test.expected.bottom;
        EXPECT_EQ(surface_pixel(surface, x, y), inside ? Green : Black) << x << "," << y;
      }
    }
    DeleteObject(brush);
    DeleteDC(screen);
  }
}

TEST(Rectangle, OutlinesWithThePenAndFillsWithTheBrush) {
  MemoryCanvas canvas(5, 5, Black);
  HGDIOBJ previous_brush = SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  HGDIOBJ previous_pen = SelectObject(canvas.dc(), CreatePen(PS_SOLID, 1, Red));
  ASSERT_TRUE(Rectangle(canvas.dc(), 0, 0, 4, 4));
  EXPECT_EQ(canvas.at(0, 0), Red);
  EXPECT_EQ(canvas.at(3, 3), Red);
  EXPECT_EQ(canvas.at(1, 2), RGB(255, 255, 255));
  EXPECT_EQ(canvas.at(4, 4), Black);
  DeleteObject(SelectObject(canvas.dc(), previous_pen));
  SelectObject(canvas.dc(), previous_brush);
}

TEST(StretchBlt, ScalesByTheNearestPixel) {
  MemoryCanvas source(2, 1, Black);
  SetPixel(source.dc(), 1, 0, Yellow);
  MemoryCanvas destination(4, 2, Red);
  ASSERT_TRUE(StretchBlt(destination.dc(), 0, 0, 4, 2, source.dc(), 0, 0, 2, 1, SRCCOPY));
  const COLORREF expected[] = {Black, Black, Yellow, Yellow};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(destination.at(x, y), expected[x]) << x << "," << y;
  }
}

TEST(GdiObjects, SelectionRulesKeepObjectsAlive) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(first, 2, 2);
  HGDIOBJ stock_bitmap = SelectObject(first, bitmap);
  ASSERT_NE(stock_bitmap, nullptr);
  // One context at a time; no deleting while selected.
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(SelectObject(first, stock_bitmap), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  // A deleted handle names nothing any more.
  EXPECT_EQ(SelectObject(first, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));
  BITMAP record{};
  EXPECT_EQ(GetObjectW(bitmap, sizeof record, &record), 0);

  // Stock objects survive deletion and may be selected anywhere.
  HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  EXPECT_TRUE(DeleteObject(black));
  EXPECT_NE(SelectObject(first, black), nullptr);
  EXPECT_NE(SelectObject(second, black), nullptr);
  EXPECT_EQ(GetStockObject(BLACK_BRUSH), black);
  EXPECT_EQ(GetStockObject(9999), nullptr);

  // Deleting a context releases what it had selected.
  HBRUSH brush = CreateSolidBrush(Red);
  SelectObject(second, brush);
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_TRUE(DeleteDC(second));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteDC(second));
  EXPECT_TRUE(DeleteDC(first));
}

}  // namespace
