#include "app/shell/clock_fixture.h"

#include "app/resources/program_resources.h"
#include "app/resources/string_ids.h"
#include "app/shell/clock_face.h"
#include "app/shell/main_window.h"
#include "app/shell/mode_controls.h"
#include "app/shell/program_state.h"
#include "core/alarm_store.h"
#include "corv/resources.h"
#include "display/screen.h"
#include "display/screen_state.h"

namespace corv::testing {

// The body runs before device_ is destroyed, so the window closes while its device still exists,
// even when a failed assertion ended the test early.
ClockWindowTest::~ClockWindowTest() { stop(); }

void ClockWindowTest::start(const ScreenCase& screen, const std::string& local_time) {
  device_.set_property("screen_width", std::to_string(screen.width));
  device_.set_property("screen_height", std::to_string(screen.height));
  device_.set_property("os_major", std::to_string(screen.os_major));
  // A screen made for an earlier case of the same device takes the new size.
  display::resize_screen(screen.width, screen.height);
  set_time(local_time);
  RegisterProgramResources();
  IsOsVersion5 = IsOsVersion5Test() ? 1 : 0;
  ScreenClass = GetScreenClass();
  LoadStringW(nullptr, StringClassName, MainClassName, ClassNameCapacity);
  LoadStringW(nullptr, StringWindowTitle, MainWindowTitle, ClassNameCapacity);
  ShuttingDown = FALSE;
  ReloadOnActivate = FALSE;
  ASSERT_TRUE(RegisterMainClass(nullptr));
  // Set before the window is made: if that assertion returns early, stop() still unregisters the
  // class.
  started_ = true;
  ASSERT_TRUE(CreateMainWindow(nullptr));
  ResetClockCache();
  pump();
}

void ClockWindowTest::stop() {
  if (!started_) return;
  started_ = false;
  // A test may have closed the window itself, hence the IsWindow check.
  if (MainWindow != nullptr && IsWindow(MainWindow)) SendMessageW(MainWindow, WM_CLOSE, 0, 0);
  pump();
  MainWindow = nullptr;
  FreeClockFace();
  FreeAlarmTable();
  UnregisterClassW(MainClassName, nullptr);
}

void ClockWindowTest::set_time(const std::string& local_time) {
  device_.set_property("clock_frozen", local_time);
}

void ClockWindowTest::pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A quit message is taken off the queue and dropped, so one left by closing the window cannot
    // reach the next start.
    if (message.message != WM_QUIT) DispatchMessageW(&message);
  }
}

void ClockWindowTest::repaint() {
  InvalidateRect(MainWindow, nullptr, FALSE);
  UpdateWindow(MainWindow);
  pump();
}

COLORREF ClockWindowTest::pixel(int x, int y) const {
  HDC window = GetDC(MainWindow);
  COLORREF colour = GetPixel(window, x, y);
  ReleaseDC(MainWindow, window);
  return colour;
}

gdi::Surface* ClockWindowTest::picture() const { return display::picture_of(MainWindow, false); }

std::string shows_bitmap(HDC window, const RECT& rect, HBITMAP bitmap, HDC background) {
  BITMAP size{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof size, &size) == 0) return "no bitmap";
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(source, bitmap);
  std::string difference;
  for (LONG y = rect.top; y < rect.bottom && difference.empty(); ++y) {
    for (LONG x = rect.left; x < rect.right; ++x) {
      const LONG bx = x - rect.left;
      const LONG by = y - rect.top;
      COLORREF drawn = bx < size.bmWidth && by < size.bmHeight ? GetPixel(source, bx, by) : 0;
      COLORREF shown = GetPixel(window, x, y);
      // On the window but beside the background bitmap (a screen wider than the class's
      // background) the face is black.
      COLORREF behind = GetPixel(background, x, y);
      if (behind == CLR_INVALID && shown != CLR_INVALID) behind = 0;
      COLORREF expected = drawn != 0 ? drawn : behind;
      if (shown != expected) {
        char text[128];
        std::snprintf(text, sizeof text, "at (%d, %d): shown %06X, expected %06X",
                      static_cast<int>(x), static_cast<int>(y), static_cast<unsigned>(shown),
                      static_cast<unsigned>(expected));
        difference = text;
        break;
      }
    }
  }
  SelectObject(source, previous);
  DeleteDC(source);
  return difference;
}

HBITMAP resource_bitmap(WORD id) { return LoadBitmapW(nullptr, MAKEINTRESOURCEW(id)); }

}  // namespace corv::testing
