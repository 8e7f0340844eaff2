// Keys and the stylus, from the SDL window and from `corv key` / `corv tap`: both come
// here, so a test that types through the device command takes the user's road.
#include <string>

#include "base/device_log.h"
#include "base/unicode.h"
#include "corv/controls.h"
#include "display/screen_state.h"
#include "window/message_loop.h"
#include "window/window_system.h"

namespace corv::display {
namespace {

using window::find_window;
using window::Window;

constexpr LPARAM KeyRepeatCount = 1;
constexpr LPARAM KeyWasDown = LPARAM{1} << 30;
constexpr LPARAM KeyReleased = LPARAM{1} << 31;

struct KeyName {
  WPARAM key;
  const char* name;
};

constexpr KeyName KeyNames[] = {
    {VK_F1, "F1"}, {VK_F2, "F2"},     {VK_ESCAPE, "Escape"}, {VK_RETURN, "Enter"},
    {VK_UP, "Up"}, {VK_DOWN, "Down"}, {VK_LEFT, "Left"},     {VK_RIGHT, "Right"},
};

// Where the stylus press went, so that its moves and its release follow it.
struct StylusCapture {
  bool pressed = false;
  bool menu_bar = false;  // the press was in the menu bar
  HWND window = nullptr;  // else the window that took it (null: nowhere)
};

StylusCapture& capture() {
  static StylusCapture* state = new StylusCapture;
  return *state;
}

// A STATIC control without SS_NOTIFY lets taps through to what is under it.
bool transparent_to_stylus(const Window& window) {
  return (window.style & SS_NOTIFY) == 0 && fold_case(window.window_class->name) == u"static";
}

bool shows(const Window* window) {
  return window != nullptr && !window->destroying && (window->style & WS_VISIBLE) != 0;
}

// The deepest visible window under a point of a window's client area (the window itself
// when no child is there); point is in that window's client coordinates.
Window* child_at(Window& window, POINT& point) {
  for (HWND handle : window.children) {
    Window* child = find_window(handle);
    if (!shows(child) || transparent_to_stylus(*child)) continue;
    const RECT& rect = child->rect;
    if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
        point.y < rect.bottom) {
      point.x -= rect.left;
      point.y -= rect.top;
      return child_at(*child, point);
    }
  }
  return &window;
}

// The window under a screen point, and the point in its client coordinates.
Window* window_at(POINT screen_point, POINT& client_point) {
  for (HWND handle : window::window_table().top_level) {
    Window* window = find_window(handle);
    if (!shows(window)) continue;
    const RECT& rect = window->rect;
    if (screen_point.x < rect.left || screen_point.x >= rect.right || screen_point.y < rect.top ||
        screen_point.y >= rect.bottom) {
      continue;
    }
    client_point = POINT{screen_point.x - rect.left, screen_point.y - rect.top};
    return child_at(*window, client_point);
  }
  return nullptr;
}

bool inside(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

void tap_menu_bar(UINT message, POINT screen_point) {
  ScreenState& state = screen_state();
  auto client = state.menu_bars.find(state.menu_bar_owner);
  if (client == state.menu_bars.end() || !client->second.tap) return;
  RECT bar = state.layout.menu_bar();
  client->second.tap(message, POINT{screen_point.x - bar.left, screen_point.y - bar.top});
}

}  // namespace

const char* key_name(WPARAM key) {
  for (const KeyName& known : KeyNames) {
    if (known.key == key) return known.name;
  }
  return nullptr;
}

WPARAM key_from_name(const std::string& name) {
  for (const KeyName& known : KeyNames) {
    if (fold_case_utf8(name) == fold_case_utf8(known.name)) return known.key;
  }
  return 0;
}

void key_event(WPARAM key, bool down, bool repeat) {
  if (down && !repeat) {
    const char* name = key_name(key);
    LogLine("key").add("key", name != nullptr ? name : std::to_string(key)).write();
  }
  // No keyboard focus yet: keys go to the active window (a dialog when one is open).
  HWND target = GetActiveWindow();
  if (find_window(target) == nullptr) return;
  LPARAM flags = KeyRepeatCount;
  if (repeat || !down) flags |= KeyWasDown;
  if (!down) flags |= KeyReleased;
  window::enqueue_posted(target, down ? WM_KEYDOWN : WM_KEYUP, key, flags);
}

void char_event(WCHAR character) {
  // Queued behind the keys before it, to the active window as they are: a dialog hands it
  // to the control that has the focus by the time it is taken.
  HWND target = GetActiveWindow();
  if (find_window(target) == nullptr) return;
  window::enqueue_posted(target, WM_CHAR, character, KeyRepeatCount);
}

void stylus_event(int x, int y, StylusPhase phase) {
  ScreenState& state = screen_state();
  StylusCapture& press = capture();
  POINT point{x, y};
  if (phase == StylusPhase::down) {
    LogLine("tap").add("x", x).add("y", y).write();
    press = StylusCapture{true, false, nullptr};
    if (state.surface != nullptr && inside(state.layout.menu_bar(), point)) {
      press.menu_bar = true;
      tap_menu_bar(WM_LBUTTONDOWN, point);
      return;
    }
    if (state.surface != nullptr && inside(state.layout.title_bar(), point)) return;
    POINT client{};
    Window* window = window_at(point, client);
    if (window == nullptr || !IsWindowEnabled(window->handle)) return;
    press.window = window->handle;
    window::enqueue_posted(window->handle, WM_LBUTTONDOWN, MK_LBUTTON,
                           MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
    return;
  }
  if (!press.pressed) return;
  UINT message = phase == StylusPhase::move ? WM_MOUSEMOVE : WM_LBUTTONUP;
  if (phase == StylusPhase::up) press.pressed = false;
  if (press.menu_bar) {
    tap_menu_bar(message, point);
    return;
  }
  Window* window = find_window(press.window);
  if (window == nullptr) return;
  RECT on_screen = screen_rect_of(*window);
  POINT client{point.x - on_screen.left, point.y - on_screen.top};
  window::enqueue_posted(window->handle, message, phase == StylusPhase::move ? MK_LBUTTON : 0,
                         MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
}

void forget_input_window(HWND window) {
  if (capture().window == window) capture().window = nullptr;
}

}  // namespace corv::display
