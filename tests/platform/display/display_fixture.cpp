/*
 * Sets up a headless 240 x 320 device, a window class that fills its client area with one colour,
 * and a peer process that reports through a record file. The constructor sets the environment and
 * screen properties before it registers the class. make_painter stores a colour in the window's
 * user data, where the class procedure reads it at each WM_PAINT. Messages and paints go to static
 * lists, which the free procedure can reach without a fixture object. Commands and waits pump
 * messages, so this process's windows stay responsive.
 */
#include "platform/display/display_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "display/screen.h"
#include "gdi/surface.h"
#include "window/window_system.h"

extern char** environ;

namespace corv::testing {

std::vector<SeenPaint> DisplayTest::paints;

namespace {

LRESULT PainterProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WindowTest::seen.push_back({window, message, wparam, lparam});
  if (WindowTest::on_message) WindowTest::on_message(window, message, wparam, lparam);
  if (message != WM_PAINT) return DefWindowProcW(window, message, wparam, lparam);
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  // Recorded after BeginPaint, which fills in rcPaint and fErase and validates the window.
  DisplayTest::paints.push_back({window, paint.rcPaint, paint.fErase});
  RECT client{};
  GetClientRect(window, &client);
  // Read afresh at each paint, so a test can change the colour through GWL_USERDATA and see it
  // only where the window is repainted.
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongW(window, GWL_USERDATA)));
  FillRect(context, &client, brush);
  EndPaint(window, &paint);
  DeleteObject(brush);
  return 0;
}

}  // namespace

bool same_rect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string describe(const RECT& rect) {
  return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ")-(" +
         std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")";
}

RECT bounds_of(const std::vector<RECT>& rectangles) {
  // The empty start must add nothing to the bounds, or every result would stretch to (0, 0). An
  // empty list gives this empty rectangle.
  RECT all{0, 0, 0, 0};
  for (const RECT& rect : rectangles) all = gdi::bounding(all, rect);
  return all;
}

DisplayTest::DisplayTest() {
  ::setenv("CORV_HEADLESS", "1", 1);
  device_.set_property("screen_width", "240");
  device_.set_property("screen_height", "320");
  device_.set_property("dpi", "96");
  paints.clear();
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = PainterProc;
  window_class.lpszClassName = PainterClass;
  RegisterClassW(&window_class);
}

DisplayTest::~DisplayTest() {
  // Zero means no peer. It must not reach kill, where pid 0 signals the caller's whole process
  // group.
  if (peer_ > 0) {
    ::kill(peer_, SIGKILL);
    ::waitpid(peer_, nullptr, 0);
  }
  // The front is looked up again each time because destroying a window changes the list. A failed
  // DestroyWindow ends the loop, which would otherwise never finish.
  while (!window::window_table().top_level.empty() &&
         DestroyWindow(window::window_table().top_level.front())) {
  }
  UnregisterClassW(PainterClass, nullptr);
}

HWND DisplayTest::make_painter(COLORREF colour, DWORD style, HWND parent, const RECT* rect,
                               LPCWSTR title) {
  int x = rect != nullptr ? rect->left : CW_USEDEFAULT;
  int y = rect != nullptr ? rect->top : CW_USEDEFAULT;
  int width = rect != nullptr ? rect->right - rect->left : CW_USEDEFAULT;
  int height = rect != nullptr ? rect->bottom - rect->top : CW_USEDEFAULT;
  // Shown after the colour is set, so that its first paint has it.
  HWND window = CreateWindowExW(0, PainterClass, title, style & ~WS_VISIBLE, x, y, width, height,
                                parent, nullptr, nullptr, nullptr);
  if (window == nullptr) return nullptr;
  SetWindowLongW(window, GWL_USERDATA, static_cast<LONG_PTR>(colour));
  if ((style & WS_VISIBLE) != 0) ShowWindow(window, SW_SHOW);
  return window;
}

COLORREF DisplayTest::screen_pixel(int x, int y) {
  display::present_now();
  gdi::Surface* surface = display::screen_surface();
  if (surface == nullptr) return CLR_INVALID;
  return gdi::to_colorref(surface->pixel(x, y));
}

CommandRun DisplayTest::corv(std::vector<std::string> arguments) {
  // The command may ask this process's screen too: keep serving it meanwhile.
  return run_device_command(std::move(arguments), device_.folder(), [this] { pump(); });
}

pid_t DisplayTest::start_peer(const std::vector<std::string>& arguments) {
  record_ = device_.folder() / "peer.record";
  std::string program = CORV_DISPLAY_PEER;
  std::string record = record_.string();
  // argv needs writable strings, so the arguments are copied. The copies must not be resized after
  // their pointers are taken.
  std::vector<std::string> texts = arguments;
  std::vector<char*> argv = {program.data(), record.data()};
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  if (::posix_spawn(&peer_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    ADD_FAILURE() << "cannot start " << program;
    peer_ = 0;
    return 0;
  }
  if (!wait_for([&] { return peer_recorded("painted"); })) {
    // peer_ keeps the pid here, so the destructor still kills and reaps a peer that started but
    // never painted.
    ADD_FAILURE() << "the peer never painted";
    return 0;
  }
  return peer_;
}

std::vector<std::string> DisplayTest::peer_record() const {
  // Reads the whole file again at each call. Until the peer has created it, the result is empty.
  std::ifstream in(record_);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool DisplayTest::peer_recorded(const std::string& line) const {
  for (const std::string& recorded : peer_record()) {
    if (recorded == line) return true;
  }
  return false;
}

bool DisplayTest::wait_for(const std::function<bool()>& done, double seconds) {
  return pump_until(done, seconds);
}

}  // namespace corv::testing
