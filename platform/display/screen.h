// The screen of one process: what the user sees of its windows, and the parts of the
// platform that feed it.
//
//   +------------------------+  title bar: the front window's title and the time
//   |  Corvane         12:34 |  (26 px at 96 dpi, scaled by dpi / 96)
//   +------------------------+
//   |                        |
//   |  client area: where    |  top-level windows (CW_USEDEFAULT ones fill it) and
//   |  windows stack         |  full-screen dialogs stack here, front to back as the
//   |                        |  window system keeps them (window_system.h)
//   +------------------------+
//   | soft key 1  soft key 2 |  menu bar: drawn by the menu bar code (MenuBarClient)
//   +------------------------+
//
// Each top-level window draws into a picture of its own size (a gdi::Surface); its
// children draw into their rectangle of it. The screen is one more Surface that the
// pictures are composed into, visible parts only, bars on top, and it is what the
// backend presents: SDL (scaled, only the changed rectangles) when there is a display,
// else the headless backend, which only keeps the pixels for `corv shot`.
//
// Drawing is composed and presented when the message loop runs out of posted messages
// and paints (the paint source of message_loop.h), so a second in which only the colon
// changed presents the colon.
//
// Everything here runs on the process's user-interface thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "corv/gdi.h"
#include "corv/window.h"

namespace corv::gdi {
class Surface;
}
namespace corv::window {
struct Window;
}

namespace corv::display {

enum class HostCursor : uint8_t;

// ---- Layout --------------------------------------------------------------------------

constexpr int BarHeightAt96Dpi = 26;

struct ScreenLayout {
  int width = 0;
  int height = 0;
  int title_height = 0;
  int menu_height = 0;

  RECT title_bar() const { return RECT{0, 0, width, title_height}; }
  RECT menu_bar() const { return RECT{0, height - menu_height, width, height}; }
  // Between the bars: where CW_USEDEFAULT puts a top-level window.
  RECT client_area() const { return RECT{0, title_height, width, height - menu_height}; }
};

ScreenLayout layout_for(int width, int height, int dots_per_inch);
// The process's screen, or before it exists the one device.conf describes.
ScreenLayout current_layout();

// ---- What the window system tells the display ------------------------------------------

// After a window became visible (it is invalidated, and a first top-level window opens the
// backend).
void window_shown(HWND window);
// After a window lost WS_VISIBLE: what it covered is shown again and repainted.
void window_hidden(HWND window);
// After a window's rectangle changed from before.
void window_moved(HWND window, const RECT& before);
// After a top-level window changed its place in the stack.
void window_restacked(HWND window);
// A window of this process was brought to the front by SetForegroundWindow (a ring, another
// program forwarding an event): the host window is raised and flashed, so that a person
// sees it. Logs "display.raise".
void window_brought_forward(HWND window);
// While a window is destroyed: it has left the stack, its record is still there.
void window_destroyed(const window::Window& window);
// The default procedure's WM_PAINT (validates) and WM_ERASEBKGND (fills with the class
// brush; 1 when it erased).
void default_paint(HWND window);
LRESULT default_erase_background(HWND window, HDC context);

// ---- The menu bar ----------------------------------------------------------------------

// What the menu bar code gives for a top-level window; the bar shows the client of the
// front window (an empty bar when it has none).
struct MenuBarClient {
  // Draws the soft-key labels: the context's (0, 0) is the bar's top left, bar is
  // (0, 0, width, height) and already filled with the bar's background.
  std::function<void(HDC context, const RECT& bar)> paint;
  // A stylus event in the bar: WM_LBUTTONDOWN, WM_MOUSEMOVE or WM_LBUTTONUP at a point in
  // bar coordinates. The press's move and up come here too, wherever they happen.
  std::function<void(UINT message, POINT point)> tap;
};
void set_menu_bar(HWND top_level, MenuBarClient client);
void remove_menu_bar(HWND top_level);
// Draws the bar again (its labels changed); shown at the next present.
void redraw_menu_bar();
// The bar's background colour, for labels drawn with an opaque background.
COLORREF menu_bar_colour();

// ---- Input, from the backend and from `corv key` / `corv tap` ----------------------------

// A key (VK_*) pressed or released; goes to the process's active window (there is no
// keyboard focus yet). Presses are logged as "key" events with key_name.
void key_event(WPARAM key, bool down, bool repeat);
// A typed character (one UTF-16 code unit): WM_CHAR, queued to the active window like the
// keys, so a dialog hands it to its focus control.
void char_event(WCHAR character);
enum class StylusPhase : uint8_t { down = 0, move = 1, up = 2 };
// The stylus at a point in device pixels (not scaled): the press goes to the window
// under it (or to the menu bar), the moves and the release follow the press.
void stylus_event(int x, int y, StylusPhase phase);
// "F1", "F2", "Escape", "Enter", "Up", "Down", "Left", "Right"; null for another key.
const char* key_name(WPARAM key);
// 0 for an unknown name.
WPARAM key_from_name(const std::string& name);

// ---- Presenting, resizing, screenshots ---------------------------------------------------

// Composes what was drawn since the last time and presents the changed rectangles.
void present_now();

// What the backend was given, for tests and benchmarks.
struct PresentStats {
  uint64_t presents = 0;    // calls that presented something
  uint64_t rectangles = 0;  // rectangles presented in all
  std::vector<RECT> last;   // the rectangles of the latest present
};
const PresentStats& present_stats();
void reset_present_stats();

// The screen's pixels (null before the process showed anything).
gdi::Surface* screen_surface();
// "headless" or "sdl"; empty before the first top-level window was shown.
std::string backend_name();
// The host window's size in host pixels (0 x 0 headless or before it opened).
SIZE host_window_size();

// The pointer the host window shows: the busy one while a program shows its wait cursor.
// Kept when there is no backend yet, and given to it when it opens.
void show_host_cursor(HostCursor cursor);

// The device's screen changed size: the screen, the backend and the top-level windows
// that filled it follow; every top-level window then gets WM_SETTINGCHANGE with
// SETTINGCHANGE_RESET.
void resize_screen(int width, int height);

// Writes the screen, one device pixel per PNG pixel, 8-bit RGB. False (and nothing left
// behind) on failure.
bool write_screen_png(const std::filesystem::path& path);
// The only folder a screenshot asked for by another process is written to.
std::filesystem::path shots_folder();
std::filesystem::path shot_path(uint64_t number);

// Makes sure the message loop's paint source and the answering of other processes'
// screen requests are in place (every entry point above calls it).
void ensure_hooks();

}  // namespace corv::display
