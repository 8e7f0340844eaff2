// Painting on the headless screen: invalidation and WM_PAINT, erasing, the client area
// between the bars, children, occlusion and presenting only what changed.
#include <gtest/gtest.h>

#include <thread>

#include "corv/datetime.h"
#include "display/screen.h"
#include "gdi/surface.h"
#include "platform/display/display_fixture.h"
#include "window/window_system.h"

namespace corv::testing {
namespace {

constexpr COLORREF Red = RGB(200, 0, 0);
constexpr COLORREF Green = RGB(0, 160, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);
constexpr COLORREF BarColour = RGB(16, 40, 96);
// At 96 dpi. A default window starts just below the title bar, so its client y plus 26 is the
// screen y. The menu bar is equally high: the window ends at 320 - 26 = 294.
constexpr int TitleHeight = 26;

class PaintingTest : public DisplayTest {};

// Counts in the shared list since it was last cleared, so other windows' paints don't disturb a
// check on one window.
int paints_of(HWND window) {
  int count = 0;
  for (const SeenPaint& paint : DisplayTest::paints) count += paint.window == window ? 1 : 0;
  return count;
}

TEST_F(PaintingTest, InvalidationsMergeIntoOneWmPaintThatBeginPaintValidates) {
  HWND window = make_painter(Green);
  pump();
  ASSERT_EQ(paints_of(window), 1) << "showing a window paints it once";
  paints.clear();

  RECT first{10, 10, 20, 20};
  RECT second{30, 5, 40, 15};
  InvalidateRect(window, &first, FALSE);
  InvalidateRect(window, &second, FALSE);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
  // The update rectangle is the bounding box of both: left 10 and bottom 20 come from the first,
  // top 5 and right 40 from the second.
  EXPECT_TRUE(same_rect(update, RECT{10, 5, 40, 20})) << describe(update);
  pump();
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_TRUE(same_rect(paints[0].paint, RECT{10, 5, 40, 20})) << describe(paints[0].paint);
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
  pump();
  EXPECT_EQ(paints.size(), 1u) << "a validated window gets no second WM_PAINT";

  // ValidateRect with a rectangle that covers it takes the paint away.
  InvalidateRect(window, &first, FALSE);
  // Contains all of (10, 10)-(20, 20), so no invalid area is left and the count stays at 1.
  RECT cover{0, 0, 50, 50};
  ValidateRect(window, &cover);
  pump();
  EXPECT_EQ(paints.size(), 1u);

  // UpdateWindow paints at once, without the loop.
  InvalidateRect(window, nullptr, FALSE);
  // No pump follows, so the second paint can only have come from this call.
  UpdateWindow(window);
  EXPECT_EQ(paints.size(), 2u);
}

TEST_F(PaintingTest, ErasingUsesTheClassBrushThroughTheDefaultProcedure) {
  struct Case {
    bool class_brush;
    BOOL erase;
    bool erase_message;  // WM_ERASEBKGND arrives
    BOOL paint_erase;    // fErase BeginPaint reports
  };
  const Case cases[] = {
      {true, TRUE, true, FALSE},    // erased with the brush: nothing left for the window
      {false, TRUE, true, TRUE},    // no brush: the window must erase
      {true, FALSE, false, FALSE},  // no erase asked
  };
  HBRUSH brush = CreateSolidBrush(Blue);
  for (const Case& row : cases) {
    WNDCLASSW window_class{};
    // Without captures the lambda converts to a WNDPROC, which is why it records into static
    // lists. It draws nothing itself, so any colour in the client area comes from the default
    // procedure's erasing.
    window_class.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) -> LRESULT {
      WindowTest::seen.push_back({window, message, wparam, lparam});
      if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        BeginPaint(window, &paint);
        DisplayTest::paints.push_back({window, paint.rcPaint, paint.fErase});
        EndPaint(window, &paint);
        return 0;
      }
      return DefWindowProcW(window, message, wparam, lparam);
    };
    window_class.hbrBackground = row.class_brush ? brush : nullptr;
    window_class.lpszClassName = u"ErasingClass";
    ASSERT_NE(RegisterClassW(&window_class), 0);
    HWND window =
        CreateWindowExW(0, u"ErasingClass", u"Erasing", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    pump();
    // Drops the messages and the paint caused by showing the window, which would otherwise be
    // counted with those of the invalidation below.
    seen.clear();
    paints.clear();
    InvalidateRect(window, nullptr, row.erase);
    pump();
    bool erase_message = false;
    for (const SeenMessage& message : seen) erase_message |= message.message == WM_ERASEBKGND;
    EXPECT_EQ(erase_message, row.erase_message) << "brush " << row.class_brush;
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].erase, row.paint_erase) << "brush " << row.class_brush;
    if (row.class_brush) {
      // This holds for the row without an erase too: the window was already filled when it was
      // first shown, and this paint leaves those pixels alone.
      EXPECT_EQ(screen_pixel(120, 160), Blue) << "the class brush fills the client area";
    }
    // The window goes before its class, and the class before the next row, which registers the
    // same name with another brush setting.
    DestroyWindow(window);
    UnregisterClassW(u"ErasingClass", nullptr);
  }
  DeleteObject(brush);
}

TEST_F(PaintingTest, AWindowThatIgnoresWmPaintGetsItOnceNotForever) {
  // Created hidden, so that the procedure is replaced before any WM_PAINT can reach the painting
  // one.
  HWND window = make_painter(Green, 0);
  SetWindowLongW(window, GWL_WNDPROC,
                 reinterpret_cast<LONG_PTR>(+[](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
                   if (message == WM_PAINT) DisplayTest::paints.push_back({});
                   return 0;
                 }));
  ShowWindow(window, SW_SHOW);
  MSG message;
  // A fixed number of tries with PeekMessageW, which doesn't wait, ends even if WM_PAINT kept
  // coming back. The procedure neither calls BeginPaint nor validates, yet one paint is expected.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  EXPECT_EQ(paints.size(), 1u);
}

TEST_F(PaintingTest, DefaultWindowsFillTheAreaBetweenTitleBarAndMenuBar) {
  struct Case {
    int width, height, dpi;
    RECT window;  // on the screen
  };
  // Top is the title bar's height and bottom is the screen height less the same height. At 192 dpi
  // the bars double to 52, so the window runs from 52 to 320 - 52 = 268.
  const Case cases[] = {
      {240, 320, 96, {0, 26, 240, 294}},
      {320, 240, 96, {0, 26, 320, 214}},
      {176, 220, 96, {0, 26, 176, 194}},
      {240, 320, 192, {0, 52, 240, 268}},
  };
  for (const Case& row : cases) {
    // Lives for one row only. The check after the loop expects the fixture's 240 x 320 layout at
    // 96 dpi, not the last row's 192 dpi.
    TestDevice device;
    device.set_property("screen_width", std::to_string(row.width));
    device.set_property("screen_height", std::to_string(row.height));
    device.set_property("dpi", std::to_string(row.dpi));
    HWND window = make_painter(Green);
    pump();
    RECT on_screen{};
    RECT client{};
    GetWindowRect(window, &on_screen);
    GetClientRect(window, &client);
    EXPECT_TRUE(same_rect(on_screen, row.window))
        << row.width << "x" << row.height << " at " << row.dpi << ": " << describe(on_screen);
    // Windows have no frame here, so the client area is as large as the window: 320 x 188 in the
    // second row, from 214 - 26.
    EXPECT_TRUE(same_rect(client, RECT{0, 0, row.window.right, row.window.bottom - row.window.top}))
        << describe(client);
    // The window shows between the bars; the bars keep their colour.
    EXPECT_EQ(screen_pixel(row.width / 2, (row.window.top + row.window.bottom) / 2), Green);
    EXPECT_EQ(screen_pixel(0, 0), BarColour);
    EXPECT_EQ(screen_pixel(0, row.height - 1), BarColour);
    DestroyWindow(window);
  }
  // x = y = 0 with the default size: from the top of the screen to the menu bar.
  HWND older = nullptr;
  RECT rect{0, 0, 0, 0};
  // An explicit 0 for y is kept, unlike CW_USEDEFAULT, which starts below the title bar. Only the
  // height is worked out, down to the menu bar at 294.
  older = CreateWindowExW(0, PainterClass, u"Older", 0, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                          nullptr, nullptr, nullptr);
  GetWindowRect(older, &rect);
  EXPECT_TRUE(same_rect(rect, RECT{0, 0, 240, 294})) << describe(rect);
}

TEST_F(PaintingTest, TheTitleBarShowsTheFrontWindowsTitle) {
  HWND window = make_painter(Green, WS_VISIBLE, nullptr, nullptr, u"");
  pump();
  // Counts the pixels in the left 150 columns of the title bar that differ from its background, so
  // the test doesn't depend on exact glyph shapes.
  auto ink = [] {
    int count = 0;
    for (int y = 0; y < TitleHeight; ++y) {
      for (int x = 0; x < 150; ++x) count += screen_pixel(x, y) != BarColour ? 1 : 0;
    }
    return count;
  };
  EXPECT_EQ(ink(), 0) << "no title, no text";
  SetWindowTextW(window, u"Будильник");
  pump();
  EXPECT_GT(ink(), 20) << "the new title is drawn";
}

TEST_F(PaintingTest, ChildrenPaintIntoTheirRectangleAfterTheirParent) {
  HWND parent = make_painter(Red);
  // In the parent's client coordinates; on the screen it is (10, 46)-(60, 76). The probe at (15,
  // 51) lies inside it, and (65, 51) is on the same row just past its right edge.
  RECT place{10, 20, 60, 50};
  HWND child = make_painter(Blue, WS_CHILD | WS_VISIBLE, parent, &place);
  pump();
  EXPECT_EQ(screen_pixel(15, TitleHeight + 25), Blue);
  EXPECT_EQ(screen_pixel(65, TitleHeight + 25), Red);
  EXPECT_EQ(screen_pixel(100, TitleHeight + 100), Red);

  // Invalidating the parent repaints the child under it, parent first.
  paints.clear();
  InvalidateRect(parent, nullptr, TRUE);
  pump();
  ASSERT_EQ(paints.size(), 2u);
  EXPECT_EQ(paints[0].window, parent);
  EXPECT_EQ(paints[1].window, child);
  EXPECT_EQ(screen_pixel(15, TitleHeight + 25), Blue);

  // Invalidating the child repaints only the child.
  paints.clear();
  InvalidateRect(child, nullptr, FALSE);
  pump();
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].window, child);

  // Hiding it shows the parent there again.
  ShowWindow(child, SW_HIDE);
  pump();
  EXPECT_EQ(screen_pixel(15, TitleHeight + 25), Red);
}

TEST_F(PaintingTest, OnlyWhatChangedIsPresented) {
  HWND window = make_painter(Green);
  pump();
  display::present_now();
  ASSERT_EQ(display::backend_name(), "headless");
  display::reset_present_stats();

  // A small invalidation repaints and presents only that rectangle, though the window
  // fills its whole client area: BeginPaint's context is clipped to it.
  RECT small{10, 10, 20, 20};
  SetWindowLongW(window, GWL_USERDATA, Blue);
  InvalidateRect(window, &small, FALSE);
  pump();
  const display::PresentStats& stats = display::present_stats();
  EXPECT_EQ(stats.presents, 1u);
  RECT presented = bounds_of(stats.last);
  EXPECT_TRUE(same_rect(presented, RECT{10, 10 + TitleHeight, 20, 20 + TitleHeight}))
      << describe(presented);
  EXPECT_EQ(screen_pixel(15, 15 + TitleHeight), Blue);
  EXPECT_EQ(screen_pixel(25, 15 + TitleHeight), Green);

  // Drawing through GetDC presents what it drew.
  HDC context = GetDC(window);
  RECT dot{50, 60, 53, 62};
  FillRect(context, &dot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(window, context);
  display::present_now();
  presented = bounds_of(stats.last);
  EXPECT_TRUE(same_rect(presented, RECT{50, 60 + TitleHeight, 53, 62 + TitleHeight}))
      << describe(presented);

  // A cell drawn again whole, where only two dots in it differ (a blinking colon), presents
  // the two dots; drawing it again the same presents nothing.
  context = GetDC(window);
  RECT cell{100, 40, 120, 150};
  HBRUSH blue = CreateSolidBrush(Blue);
  FillRect(context, &cell, blue);
  ReleaseDC(window, context);
  display::present_now();
  for (int pass = 0; pass < 2; ++pass) {
    uint64_t before = stats.presents;
    context = GetDC(window);
    FillRect(context, &cell, blue);
    RECT dots[2] = {{106, 70, 114, 78}, {106, 110, 114, 118}};
    for (const RECT& dot : dots) {
      FillRect(context, &dot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    ReleaseDC(window, context);
    display::present_now();
    if (pass == 1) {
      EXPECT_EQ(stats.presents, before) << "a cell drawn again the same is not presented";
      continue;
    }
    ASSERT_EQ(stats.last.size(), 2u);
    EXPECT_TRUE(same_rect(stats.last[0], RECT{106, 70 + TitleHeight, 114, 78 + TitleHeight}))
        << describe(stats.last[0]);
    EXPECT_TRUE(same_rect(stats.last[1], RECT{106, 110 + TitleHeight, 114, 118 + TitleHeight}))
        << describe(stats.last[1]);
  }
  DeleteObject(blue);

  // A posted WM_PAINT with nothing to paint draws nothing.
  uint64_t presents = stats.presents;
  PostMessageW(window, WM_PAINT, 0, 0);
  pump();
  EXPECT_EQ(stats.presents, presents);
}

// The host's window opens at the first present, not when the first window shows, so a
// program's work before its message loop (an alarm's beep) waits for no display. What it
// drew is presented before it sleeps, and only by the thread that shows the windows.
TEST_F(PaintingTest, TheHostOpensAtTheFirstPresentAndASleepPresentsWhatWasDrawn) {
  HWND window = make_painter(Green);
  UpdateWindow(window);
  EXPECT_EQ(display::backend_name(), "") << "showing a window opens no host window";

  std::thread other([] { Sleep(1); });
  other.join();
  EXPECT_EQ(display::backend_name(), "") << "another thread's sleep presents nothing";

  Sleep(1);
  EXPECT_EQ(display::backend_name(), "headless");
  const display::PresentStats& stats = display::present_stats();
  ASSERT_EQ(stats.presents, 1u);
  RECT presented = bounds_of(stats.last);
  EXPECT_TRUE(same_rect(presented, RECT{0, 0, 240, 320})) << describe(presented);
  gdi::Surface* surface = display::screen_surface();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(gdi::to_colorref(surface->pixel(100, 100)), Green);
}

TEST_F(PaintingTest, AWindowBehindAnotherDrawsNothingOnScreenUntilUncovered) {
  HWND back = make_painter(Red);
  HWND front = make_painter(Green, WS_VISIBLE, back);  // a dialog owned by back
  pump();
  EXPECT_EQ(screen_pixel(100, 100), Green);
  display::reset_present_stats();

  // The back window's tick draws into its own picture; nothing visible changes.
  HDC context = GetDC(back);
  // On the screen this covers (90, 86)-(110, 106), which includes the probe at (100, 100). That
  // pixel would turn black if the hidden drawing leaked through.
  RECT cell{90, 60, 110, 80};
  FillRect(context, &cell, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(back, context);
  display::present_now();
  EXPECT_EQ(display::present_stats().presents, 0u);
  EXPECT_EQ(screen_pixel(100, 100), Green);

  // Closing the front window repaints the back one.
  paints.clear();
  DestroyWindow(front);
  pump();
  EXPECT_EQ(paints_of(back), 1);
  // Red rather than black: the full repaint also covers the cell drawn while the window was hidden
  // behind the other.
  EXPECT_EQ(screen_pixel(100, 100), Red);
}

TEST_F(PaintingTest, ResizingTheScreenResizesFullScreenWindows) {
  HWND window = make_painter(Green);
  pump();
  seen.clear();
  // The new client size and both messages are checked before any pump, so the resize has to reach
  // the window within this call.
  display::resize_screen(320, 240);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_TRUE(same_rect(client, RECT{0, 0, 320, 240 - 2 * TitleHeight})) << describe(client);
  expect_sequence({{window, WM_SIZE}, {window, WM_SETTINGCHANGE, SETTINGCHANGE_RESET}});
  pump();
  EXPECT_EQ(display::screen_surface()->width(), 320);
  // x = 300 lies beyond the old width of 240, so it is green only if the window was repainted at
  // its new size.
  EXPECT_EQ(screen_pixel(300, 120), Green);
}

}  // namespace
}  // namespace corv::testing
