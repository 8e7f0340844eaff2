// The window system of one process: its classes, its windows and their stacking, and
// what the display and the dialog manager need to read about them.
//
// A window handle packs the owning process and the window's index:
//   handle = ((pid << IndexBits) | index) << 1
// so it is always even; callers may set the lowest bit (SetForegroundWindow reads it as
// "and its topmost owned window"), and every call masks it away. Indexes are never
// reused within a process, so a stale handle never names a new window.
//
// Everything here runs on the process's user-interface thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corv/window.h"

namespace corv::window {

constexpr int IndexBits = 20;
constexpr uint32_t MaxWindowIndex = (1u << IndexBits) - 1;

inline uintptr_t handle_value(HWND window) {
  return reinterpret_cast<uintptr_t>(window) & ~uintptr_t{1};
}
inline bool handle_low_bit(HWND window) { return (reinterpret_cast<uintptr_t>(window) & 1) != 0; }
inline pid_t handle_process(HWND window) {
  return static_cast<pid_t>(handle_value(window) >> (IndexBits + 1));
}
inline uint32_t handle_index(HWND window) {
  return static_cast<uint32_t>(handle_value(window) >> 1) & MaxWindowIndex;
}
inline HWND make_handle(pid_t process, uint32_t index) {
  uintptr_t packed = (static_cast<uintptr_t>(process) << IndexBits) | index;
  return reinterpret_cast<HWND>(packed << 1);
}
inline HWND masked(HWND window) { return reinterpret_cast<HWND>(handle_value(window)); }
// getpid(), kept (and renewed in a forked child) as every window lookup asks for it.
pid_t current_process();
// A handle that names a window of another process of the device.
bool is_foreign(HWND window);

struct WindowClass {
  ATOM atom = 0;
  std::u16string name;         // as registered
  std::u16string folded_name;  // for lookups without regard to case
  std::u16string menu_name;
  WNDCLASSW record{};  // its name pointers point into the strings above
  std::vector<unsigned char> class_extra;
  int window_count = 0;  // live windows of the class; it cannot go while any live
};

struct Window {
  HWND handle = nullptr;  // even, as handed out
  std::shared_ptr<WindowClass> window_class;
  std::u16string title;
  DWORD style = 0;
  DWORD ex_style = 0;
  RECT rect{};            // a child's in its parent's client area, others' on the screen
  HWND parent = nullptr;  // a WS_CHILD window's parent
  HWND owner = nullptr;   // a top-level window's owner (a dialog's main window)
  UINT_PTR id = 0;        // a child's id (its hMenu at creation)
  HMENU menu = nullptr;   // a top-level window's menu
  HINSTANCE instance = nullptr;
  WNDPROC procedure = nullptr;
  LONG_PTR user_data = 0;            // GWL_USERDATA
  std::vector<unsigned char> extra;  // the class's cbWndExtra bytes
  std::vector<HWND> children;        // front to back; creation order is tab order
  bool destroying = false;           // DestroyWindow has begun: no second run
};

// The process's windows and classes.
struct WindowTable {
  std::map<uint32_t, std::unique_ptr<Window>> windows;  // by index
  std::vector<HWND> top_level;  // this process's top-level windows, front to back
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM next_atom = 0xC000;
  uint32_t next_index = 1;
  HWND active = nullptr;  // the process's active top-level window
};

WindowTable& window_table();

// The live window of this process a handle names (lowest bit ignored), or null.
Window* find_window(HWND window);
// A window's top-level ancestor (itself when it is top-level).
Window* root_window(Window* window);
bool is_top_level(const Window& window);
std::shared_ptr<WindowClass> find_class(LPCWSTR class_name);

// Puts a top-level window at the front of its band, keeping topmost windows above the
// others and owned windows above their owners.
void bring_to_front(Window& window);
// The frontmost visible window owned (directly or not) by a window, or null.
Window* topmost_owned_window(const Window& owner);
// Makes a top-level window the process's active window, with WM_ACTIVATE to the old and
// the new one. With make_foreground it also becomes the device's foreground window; so it
// does when this process already holds the foreground.
void activate(Window* window, bool make_foreground);
// After the active window was hidden or destroyed: activates its owner or the frontmost
// visible window left.
void activate_next(HWND gone, HWND owner);
// Brings a window to the front as SetForegroundWindow does (with_owned: its topmost owned
// window too). FALSE when no such window lives here.
BOOL set_foreground_local(HWND window, bool with_owned);

// Rewrites this process's entry in the device-wide list of top-level windows.
void publish_top_level_windows();

}  // namespace corv::window
