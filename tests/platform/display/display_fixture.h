// Display tests on the headless backend: windows of a painting class, pixels of the
// screen, the device command and a second program that shows a screen.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corv/gdi.h"
#include "platform/window/window_fixture.h"
#include "support/host_program.h"

namespace corv::testing {

struct SeenPaint {
  HWND window;
  RECT paint;  // rcPaint
  BOOL erase;  // fErase
};

bool same_rect(const RECT& a, const RECT& b);
std::string describe(const RECT& rect);
RECT bounds_of(const std::vector<RECT>& rectangles);

class DisplayTest : public WindowTest {
 protected:
  static constexpr const WCHAR* PainterClass = u"PainterClass";

  // A headless 240 x 320 screen at 96 dpi.
  DisplayTest();
  ~DisplayTest() override;

  // A window of the painting class: its WM_PAINT fills its client area with colour
  // (clipped to what is to be painted) and is recorded in paints and seen. The rectangle
  // is CW_USEDEFAULT's unless given.
  HWND make_painter(COLORREF colour, DWORD style = WS_VISIBLE, HWND parent = nullptr,
                    const RECT* rect = nullptr, LPCWSTR title = u"Painter");
  // A pixel of the screen as presented (COLORREF).
  static COLORREF screen_pixel(int x, int y);

  // Runs the device command on this test's device.
  CommandRun corv(std::vector<std::string> arguments);
  // Starts corv_display_peer (extra arguments after its record file) and waits for its
  // first paint; its pid, or 0.
  pid_t start_peer(const std::vector<std::string>& arguments = {});
  std::vector<std::string> peer_record() const;
  bool peer_recorded(const std::string& line) const;
  // Pumps this process's messages while waiting.
  bool wait_for(const std::function<bool()>& done, double seconds = 15);

  pid_t peer_ = 0;
  std::filesystem::path record_;

 public:
  static std::vector<SeenPaint> paints;
};

}  // namespace corv::testing
