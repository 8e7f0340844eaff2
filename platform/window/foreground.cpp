// The active window of each process and the device's foreground window.
//
// Each process has one active top-level window, which receives WM_ACTIVATE as it gains
// and loses that place. The device's foreground window, whichever process owns it, is
// kept in the windows folder (window_registry.h), so that the display and the device
// command can tell which program is in front.
#include <unistd.h>

#include "display/screen.h"
#include "window/message_loop.h"
#include "window/peer_link.h"
#include "window/window_registry.h"
#include "window/window_system.h"

namespace corv::window {
namespace {

bool can_be_active(const Window* window) {
  return window != nullptr && !window->destroying && (window->style & WS_VISIBLE) != 0 &&
         (window->style & WS_DISABLED) == 0;
}

bool owned_by(const Window& window, HWND owner) {
  for (HWND at = window.owner; at != nullptr;) {
    if (at == owner) return true;
    Window* next = find_window(at);
    at = next != nullptr ? next->owner : nullptr;
  }
  return false;
}

bool holds_foreground() {
  HWND foreground = read_foreground();
  return foreground != nullptr && handle_process(foreground) == ::getpid();
}

}  // namespace

Window* topmost_owned_window(const Window& owner) {
  for (HWND handle : window_table().top_level) {
    Window* window = find_window(handle);
    if (window != nullptr && !window->destroying && (window->style & WS_VISIBLE) != 0 &&
        owned_by(*window, owner.handle)) {
      return window;
    }
  }
  return nullptr;
}

void activate(Window* window, bool make_foreground) {
  WindowTable& table = window_table();
  HWND previous = table.active;
  HWND next = window != nullptr ? window->handle : nullptr;
  bool foreground = make_foreground || holds_foreground();
  if (previous != next) {
    table.active = next;
    if (find_window(previous) != nullptr) {
      call_window_procedure(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(next));
    }
    if (next != nullptr) {
      call_window_procedure(next, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    }
  }
  if (foreground) write_foreground(table.active);
}

void activate_next(HWND gone, HWND owner) {
  Window* next = find_window(owner);
  if (!can_be_active(next)) {
    next = nullptr;
    for (HWND handle : window_table().top_level) {
      Window* candidate = find_window(handle);
      if (handle != gone && can_be_active(candidate)) {
        next = candidate;
        break;
      }
    }
  }
  activate(next, false);
}

BOOL set_foreground_local(HWND handle, bool with_owned) {
  Window* window = root_window(find_window(handle));
  if (window == nullptr) return FALSE;
  // A hidden window (the resident manager's) is never in front: it would take the keys
  // from the program the user sees.
  if ((window->style & WS_VISIBLE) == 0) return FALSE;
  bring_to_front(*window);
  Window* target = window;
  // A window disabled by its modal dialog cannot take the keys: the dialog comes to the
  // front in its place, as a tap on the window behind the dialog would bring it.
  bool disabled = (window->style & WS_DISABLED) != 0;
  if (with_owned || disabled) {
    Window* owned = topmost_owned_window(*window);
    if (owned != nullptr && (with_owned || can_be_active(owned))) {
      bring_to_front(*owned);
      target = owned;
    }
  }
  HWND brought = target->handle;
  activate(target, true);
  display::window_brought_forward(brought);
  return TRUE;
}

}  // namespace corv::window

using namespace corv::window;

BOOL SetForegroundWindow(HWND window) {
  if (window == nullptr) return FALSE;
  if (is_foreign(window)) return set_foreground_in_process(window);
  return set_foreground_local(masked(window), handle_low_bit(window));
}

HWND GetForegroundWindow() {
  HWND foreground = read_foreground();
  if (foreground == nullptr) return nullptr;
  if (is_foreign(foreground)) return foreign_window_listed(foreground) ? foreground : nullptr;
  return find_window(foreground) != nullptr ? foreground : nullptr;
}

HWND GetActiveWindow() { return window_table().active; }
