// What a window is: visible or not, enabled or not, where, how big, its text and its
// long values. The display (platform/display/) hears of every change that shows, hides
// or moves pixels and does the painting on top of these records.
#include <algorithm>
#include <cstring>

#include "base/database_repair.h"
#include "base/device.h"
#include "base/device_log.h"
#include "base/unicode.h"
#include "display/screen.h"
#include "window/message_loop.h"
#include "window/window_system.h"

namespace corv::window {
namespace {

void log_shown(const Window& window) {
  LogLine("window.show")
      .add("class", window.window_class->name)
      .add("title", window.title)
      .add("handle", static_cast<int64_t>(handle_value(window.handle)))
      .write();
}

// The first window shown after the registry was rebuilt tells the user, once, on the screen.
void tell_of_registry_repair(HWND owner) {
  std::string notice = sqlite::take_unseen_database_repair_notice(device_folder());
  if (notice.empty()) return;
  while (!notice.empty() && notice.back() == '\n') notice.pop_back();
  MessageBoxW(owner, to_utf16(notice).c_str(), u"Corvane", MB_OK | MB_ICONWARNING);
}

// A move of a top-level window's rectangle or a child's, with WM_SIZE and WM_MOVE for
// what changed.
void move_window(HWND handle, RECT rect) {
  Window* window = find_window(handle);
  if (window == nullptr) return;
  RECT before = window->rect;
  // The record takes the new rectangle before the display is told; the old one travels as an
  // argument.
  window->rect = rect;
  // Comparing bytes works because RECT is four LONGs with no padding.
  if (std::memcmp(&before, &rect, sizeof rect) != 0) display::window_moved(handle, before);
  // Looked up again after the call, so that a window that has gone gets no messages.
  window = find_window(handle);
  if (window == nullptr) return;
  LONG width = rect.right - rect.left;
  LONG height = rect.bottom - rect.top;
  // From {10,20,110,70} to {30,20,130,70} the size stays 100 by 50 and only WM_MOVE is sent, with
  // 30 and 20.
  if (width != before.right - before.left || height != before.bottom - before.top) {
    call_window_procedure(handle, WM_SIZE, SIZE_RESTORED,
                          MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
  }
  // Both rectangles are local copies, so this test does not depend on what the WM_SIZE handler did
  // to the window.
  if (rect.left != before.left || rect.top != before.top) {
    call_window_procedure(handle, WM_MOVE, 0,
                          MAKELPARAM(static_cast<WORD>(rect.left), static_cast<WORD>(rect.top)));
  }
}

// Restacks a window among its siblings. The special places are told apart before any
// masking: HWND_BOTTOM (1) and HWND_TOPMOST (-1) are odd.
void restack(Window& window, HWND insert_after) {
  WindowTable& table = window_table();
  Window* parent = find_window(window.parent);
  std::vector<HWND>& stack = parent != nullptr ? parent->children : table.top_level;
  // Taken out first, so that each branch below puts it back exactly once and no search finds the
  // window itself.
  std::erase(stack, window.handle);
  // The front of the ordinary band, or the end of the stack when all are topmost. A handle with no
  // window counts as ordinary, as in insert_in_stack(). It is worked out at the call, after the
  // erase above.
  auto first_not_topmost = [&stack] {
    return std::find_if(stack.begin(), stack.end(), [](HWND other) {
      Window* known = find_window(other);
      return known == nullptr || (known->ex_style & WS_EX_TOPMOST) == 0;
    });
  };
  bool top_level = parent == nullptr;
  if (insert_after == HWND_TOPMOST) {
    // A child goes to the front of its siblings but does not become topmost.
    if (top_level) window.ex_style |= WS_EX_TOPMOST;
    stack.insert(stack.begin(), window.handle);
  } else if (insert_after == HWND_NOTOPMOST) {
    window.ex_style &= ~WS_EX_TOPMOST;
    stack.insert(first_not_topmost(), window.handle);
  } else if (insert_after == HWND_BOTTOM) {
    // Going to the bottom also ends topmost standing; otherwise the partition below would lift the
    // window back above the ordinary ones.
    window.ex_style &= ~WS_EX_TOPMOST;
    stack.push_back(window.handle);
  } else {
    auto after = std::find(stack.begin(), stack.end(), masked(insert_after));
    // A window to stand behind that is not among the siblings, or is the window itself, is treated
    // as HWND_TOP: the front of the window's own band.
    if (insert_after == HWND_TOP || after == stack.end()) {
      stack.insert((window.ex_style & WS_EX_TOPMOST) != 0 ? stack.begin() : first_not_topmost(),
                   window.handle);
    } else {
      stack.insert(after + 1, window.handle);
    }
  }
  if (!top_level) return;

  // Topmost windows above the others; within a band, owned windows above their owner.
  std::stable_partition(stack.begin(), stack.end(), [](HWND other) {
    // A place after a given window can fall in the wrong band. With T topmost and N ordinary, [T1,
    // N, T2] becomes [T1, T2, N], and the order inside each band is kept.
    Window* known = find_window(other);
    return known != nullptr && (known->ex_style & WS_EX_TOPMOST) != 0;
  });
  // Each pass moves at most one owned window and then starts over, as the positions have shifted.
  // [O, D] with D owned by O becomes [D, O], and the next pass moves nothing and ends the loop.
  // The bound, 10 passes for 3 windows, stops windows that own each other from circling forever.
  for (size_t pass = 0, moved = 1; moved != 0 && pass < stack.size() * stack.size() + 1; ++pass) {
    moved = 0;
    for (size_t at = 0; at < stack.size() && moved == 0; ++at) {
      Window* owned = find_window(stack[at]);
      if (owned == nullptr || owned->owner == nullptr) continue;
      // Searches only the part in front of the owned window; an owner not found there is already
      // below it.
      auto owner =
          std::find(stack.begin(), stack.begin() + static_cast<ptrdiff_t>(at), owned->owner);
      Window* owner_window = find_window(owned->owner);
      // An owner in the other band is left alone, since moving next to it would undo the
      // partition.
      if (owner == stack.begin() + static_cast<ptrdiff_t>(at) || owner_window == nullptr ||
          (owner_window->ex_style & WS_EX_TOPMOST) != (owned->ex_style & WS_EX_TOPMOST)) {
        continue;
      }
      HWND handle = stack[at];
      stack.erase(stack.begin() + static_cast<ptrdiff_t>(at));
      stack.insert(std::find(stack.begin(), stack.end(), owned->owner), handle);
      moved = 1;
    }
  }
  display::window_restacked(window.handle);
}

// The showing and hiding of ShowWindow, SetWindowPos and CreateWindowExW.
BOOL show(HWND handle, int command) {
  // The result is whether the window was visible before, not whether the call worked.
  Window* window = find_window(handle);
  if (window == nullptr) return FALSE;
  bool was_visible = (window->style & WS_VISIBLE) != 0;
  bool top_level = is_top_level(*window);
  if (command == SW_HIDE) {
    if (!was_visible) return FALSE;
    // Cleared before the display and the window procedure are called, so both find the window
    // already hidden.
    window->style &= ~WS_VISIBLE;
    display::window_hidden(handle);
    call_window_procedure(handle, WM_SHOWWINDOW, FALSE, 0);
    if (window_table().active == handle) activate_next(handle, window->owner);
    return TRUE;
  }
  if (!was_visible) {
    // Set before WM_SHOWWINDOW, so a handler that asks IsWindowVisible gets the new state.
    window->style |= WS_VISIBLE;
    call_window_procedure(handle, WM_SHOWWINDOW, TRUE, 0);
    // The handler may have destroyed the window. FALSE is still the right answer, as it was hidden
    // before.
    window = find_window(handle);
    if (window == nullptr) return FALSE;
    display::window_shown(handle);
    if (top_level) log_shown(*window);
  }
  // The two commands left out keep the stacking and the active window as they are. Any other
  // brings the window forward even when it was already visible.
  if (top_level && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) {
    bring_to_front(*window);
    activate(window, true);
  }
  // Comes last, so the message box has an owner that is already on the screen.
  if (top_level && !was_visible) tell_of_registry_repair(handle);
  return was_visible ? TRUE : FALSE;
}

}  // namespace

// HWND_TOP respects the bands: an ordinary window comes to the front of the ordinary ones, still
// below the topmost.
void bring_to_front(Window& window) { restack(window, HWND_TOP); }

}  // namespace corv::window

using namespace corv::window;

BOOL ShowWindow(HWND window, int command) { return show(masked(window), command); }

BOOL IsWindowVisible(HWND window) {
  Window* known = find_window(window);
  if (known == nullptr) return FALSE;
  // A window counts as visible only if its ancestors are too. The walk ends at a top-level window,
  // as find_window() gives null for its null parent.
  for (; known != nullptr; known = find_window(known->parent)) {
    if ((known->style & WS_VISIBLE) == 0) return FALSE;
  }
  return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Window* known = find_window(window);
  if (known == nullptr) return FALSE;
  bool was_disabled = (known->style & WS_DISABLED) != 0;
  // True when the window is already in the state asked for: enabling an enabled one compares false
  // with false. It then returns without WM_ENABLE.
  if (was_disabled == (enable == FALSE)) return was_disabled ? TRUE : FALSE;
  if (enable) {
    known->style &= ~WS_DISABLED;
  } else {
    known->style |= WS_DISABLED;
  }
  // The style is already changed when the handler runs, and the result comes from the saved flag,
  // so the window isn't read again.
  call_window_procedure(known->handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  Window* known = find_window(window);
  // Looks at the window's own bit; a disabled parent does not count.
  return known != nullptr && (known->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// The client area is the whole window rectangle moved to (0, 0); no border or caption is taken
// off.
BOOL GetClientRect(HWND window, RECT* rect) {
  Window* known = find_window(window);
  if (known == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, known->rect.right - known->rect.left, known->rect.bottom - known->rect.top};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  Window* known = find_window(window);
  if (known == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = known->rect;
  // A child's rectangle is relative to its parent, so each ancestor's origin is added. A child at
  // {5,6,25,16} in a top-level window at (100,40) gives {105,46,125,56}. Left and right shift
  // alike, which keeps the size.
  for (Window* parent = find_window(known->parent); parent != nullptr;
       parent = find_window(parent->parent)) {
    rect->left += parent->rect.left;
    rect->right += parent->rect.left;
    rect->top += parent->rect.top;
    rect->bottom += parent->rect.top;
  }
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  // Callers may pass a handle with its lowest bit set; the steps below work with the cleared one.
  HWND handle = masked(window);
  Window* known = find_window(handle);
  if (known == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if ((flags & SWP_NOZORDER) == 0) restack(*known, insert_after);
  // Starts from the present rectangle, so whatever SWP_NOMOVE or SWP_NOSIZE excludes keeps its
  // value.
  RECT rect = known->rect;
  if ((flags & SWP_NOMOVE) == 0) {
    // The move comes before the resize, which measures from the new corner. {10,10,60,40} sent to
    // (0,0) with size 80 by 20 is first {0,0,50,30}, then {0,0,80,20}.
    rect = RECT{x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
  }
  if ((flags & SWP_NOSIZE) == 0) {
    // A negative width counts as 0, so right never falls left of left.
    rect.right = rect.left + std::max(width, 0);
    rect.bottom = rect.top + std::max(height, 0);
  }
  move_window(handle, rect);
  bool activate_too = (flags & SWP_NOACTIVATE) == 0;
  if ((flags & SWP_SHOWWINDOW) != 0) show(handle, activate_too ? SW_SHOW : SW_SHOWNA);
  // With both flags given, the window is shown and then hidden, and ends hidden.
  if ((flags & SWP_HIDEWINDOW) != 0) show(handle, SW_HIDE);
  // Moving and showing run window procedures, which may have destroyed it. The call still returns
  // TRUE then.
  known = find_window(handle);
  if (known != nullptr && activate_too && is_top_level(*known) &&
      (known->style & WS_VISIBLE) != 0 && (flags & SWP_HIDEWINDOW) == 0) {
    activate(known, false);
  }
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL /*repaint*/) {
  // SWP_NOZORDER makes the null insert_after irrelevant; without it null would mean HWND_TOP and
  // raise the window.
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// The window's extra bytes at a byte offset, when a whole value fits there.
unsigned char* extra_slot(Window& window, int index) {
  // The sign is tested before the cast, which would turn a negative index into a huge one. With 12
  // extra bytes and an 8-byte LONG_PTR, index 4 fits exactly and 5 does not.
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > window.extra.size()) {
    return nullptr;
  }
  return window.extra.data() + index;
}

}  // namespace

LONG_PTR GetWindowLongW(HWND window, int index) {
  Window* known = find_window(window);
  if (known == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(known->procedure);
    case GWL_ID:
      return static_cast<LONG_PTR>(known->id);
    case GWL_STYLE:
      return static_cast<LONG_PTR>(known->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(known->ex_style);
    case GWL_USERDATA:
      return known->user_data;
    default:
      if (unsigned char* slot = extra_slot(*known, index)) {
        LONG_PTR value = 0;
        // Copied bytewise, since the offset need not be aligned for a LONG_PTR.
        std::memcpy(&value, slot, sizeof value);
        return value;
      }
      // A stored value can be 0 as well; the last error is what marks a bad index.
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value) {
  Window* known = find_window(window);
  if (known == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Read before the change, and through the getter, so a bad index has already set
  // ERROR_INVALID_INDEX by the time the default case returns 0.
  LONG_PTR previous = GetWindowLongW(window, index);
  switch (index) {
    case GWL_WNDPROC:
      known->procedure = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_ID:
      known->id = static_cast<UINT_PTR>(value);
      break;
    case GWL_STYLE:
      known->style = static_cast<DWORD>(value);
      break;
    case GWL_EXSTYLE:
      known->ex_style = static_cast<DWORD>(value);
      break;
    case GWL_USERDATA:
      known->user_data = value;
      break;
    default:
      if (unsigned char* slot = extra_slot(*known, index)) {
        std::memcpy(slot, &value, sizeof value);
        break;
      }
      return 0;
  }
  return previous;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  // Finds this process's windows only. The text goes as a pointer, which would mean nothing in
  // another process.
  if (find_window(window) == nullptr) return FALSE;
  // Sent as a message so that the window's own procedure can act on it; DefWindowProcW is what
  // stores the title.
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int capacity) {
  if (text == nullptr || capacity <= 0) return 0;
  // Emptied first, so the caller has a valid string even when the window isn't found.
  text[0] = 0;
  if (find_window(window) == nullptr) return 0;
  // The capacity includes the ending zero: with 4, DefWindowProcW copies "Not" from "Notes" and
  // answers 3.
  return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                       reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window) {
  if (find_window(window) == nullptr) return 0;
  // The ending zero is not counted, so a buffer for GetWindowTextW needs one more.
  return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

int GetSystemMetrics(int index) {
  corv::DeviceConfig config = corv::device_config();
  switch (index) {
    case SM_CXSCREEN:
      return config.screen_width;
    case SM_CYSCREEN:
      return config.screen_height;
    default:
      // Other indexes answer 0 and set no last error.
      return 0;
  }
}
