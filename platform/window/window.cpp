// Creating and destroying windows, and the default window procedure.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>

#include "base/device.h"
#include "base/unicode.h"
#include "controls/controls.h"
#include "display/screen.h"
#include "window/message_loop.h"
#include "window/peer_link.h"
#include "window/window_registry.h"
#include "window/window_system.h"

namespace corv::window {

WindowTable& window_table() {
  static WindowTable* table = new WindowTable;
  return *table;
}

namespace {
pid_t cached_process = 0;
void renew_cached_process() { cached_process = ::getpid(); }
}  // namespace

pid_t current_process() {
  static bool watching_forks = [] {
    ::pthread_atfork(nullptr, nullptr, renew_cached_process);
    renew_cached_process();
    return true;
  }();
  (void)watching_forks;
  return cached_process;
}

bool is_foreign(HWND window) {
  pid_t process = handle_process(window);
  return process != 0 && process != current_process();
}

Window* find_window(HWND window) {
  if (window == nullptr || handle_process(window) != current_process()) return nullptr;
  WindowTable& table = window_table();
  auto found = table.windows.find(handle_index(window));
  if (found == table.windows.end() || found->second->handle != masked(window)) return nullptr;
  return found->second.get();
}

Window* root_window(Window* window) {
  while (window != nullptr && window->parent != nullptr) {
    Window* parent = find_window(window->parent);
    if (parent == nullptr) break;
    window = parent;
  }
  return window;
}

bool is_top_level(const Window& window) { return window.parent == nullptr; }

void publish_top_level_windows() {
  ensure_listening();
  WindowTable& table = window_table();
  std::vector<TopLevelEntry> entries;
  for (HWND handle : table.top_level) {
    if (Window* window = find_window(handle)) {
      entries.push_back({handle_value(handle), window->window_class->name, window->title});
    }
  }
  write_process_entry(entries);
}

namespace {

// The rectangle a new window gets: CW_USEDEFAULT places a top-level window at the top
// left of the area between the title bar and the menu bar and sizes it to reach the
// screen's right edge and the menu bar. The older flavour's shell keeps an overlapped
// top-level window (neither a popup nor a child) out from under its title bar, so one
// made at (0, 0) starts below the bar, as on the handheld.
RECT initial_rect(bool top_level, DWORD style, int x, int y, int width, int height) {
  RECT area = top_level ? display::current_layout().client_area() : RECT{0, 0, 0, 0};
  if (x == CW_USEDEFAULT) x = area.left;
  if (y == CW_USEDEFAULT) y = area.top;
  bool overlapped = top_level && (style & WS_POPUP) == 0;
  if (overlapped && device_config().os_major_version < 5 && y < area.top) y = area.top;
  if (width == CW_USEDEFAULT) {
    width = top_level ? area.right - x : 0;
    height = top_level ? area.bottom - y : 0;
  } else if (height == CW_USEDEFAULT) {
    height = top_level ? area.bottom - y : 0;
  }
  width = std::max(width, 0);
  height = std::max(height, 0);
  return RECT{x, y, x + width, y + height};
}

// New top-level windows go to the front of their band; new children to the back, so
// that the order of children is the order they were made in (the tab order).
void insert_in_stack(Window& window, Window* parent) {
  if (parent != nullptr) {
    parent->children.push_back(window.handle);
    return;
  }
  std::vector<HWND>& stack = window_table().top_level;
  auto front_of_band = stack.begin();
  if ((window.ex_style & WS_EX_TOPMOST) == 0) {
    front_of_band = std::find_if(stack.begin(), stack.end(), [](HWND other) {
      Window* known = find_window(other);
      return known == nullptr || (known->ex_style & WS_EX_TOPMOST) == 0;
    });
  }
  stack.insert(front_of_band, window.handle);
}

void send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  call_window_procedure(window, message, wparam, lparam);
}

// The steps of DestroyWindow; a second call for a window on its way out does nothing.
bool destroy(HWND handle) {
  Window* window = find_window(handle);
  if (window == nullptr) return false;
  if (window->destroying) return true;
  window->destroying = true;
  WindowTable& table = window_table();
  bool top_level = is_top_level(*window);
  HWND owner = window->owner;
  bool was_active = table.active == handle;

  // 1. Owned windows (a dialog of this window) go first, whole.
  std::vector<HWND> owned;
  for (HWND other : table.top_level) {
    if (Window* known = find_window(other); known != nullptr && known->owner == handle) {
      owned.push_back(other);
    }
  }
  for (HWND other : owned) destroy(other);

  // 2. The window learns it is going; its children go after it learnt.
  send(handle, WM_DESTROY, 0, 0);
  std::vector<HWND> children = find_window(handle)->children;
  for (HWND child : children) destroy(child);
  send(handle, WM_NCDESTROY, 0, 0);

  // 3. Nothing of it stays: timers, queued messages, its place in the stack and table.
  forget_window(handle);
  window = find_window(handle);
  if (Window* parent = find_window(window->parent)) {
    std::erase(parent->children, handle);
  } else {
    std::erase(table.top_level, handle);
  }
  window->window_class->window_count--;
  if (table.active == handle) table.active = nullptr;
  // What it covered on the screen shows again and is repainted.
  display::window_destroyed(*window);
  table.windows.erase(handle_index(handle));
  if (top_level) publish_top_level_windows();
  if (was_active) activate_next(handle, owner);
  return true;
}

}  // namespace
}  // namespace corv::window

using namespace corv::window;

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID create_parameter) {
  std::shared_ptr<WindowClass> window_class = find_class(class_name);
  // The device's own controls (STATIC, ...) register themselves at their first use.
  if (window_class == nullptr && corv::controls::register_builtin_class(class_name)) {
    window_class = find_class(class_name);
  }
  if (window_class == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window* parent_window = find_window(parent);
  bool child = (style & WS_CHILD) != 0;
  if ((parent != nullptr && parent_window == nullptr) || (child && parent_window == nullptr)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  WindowTable& table = window_table();
  if (table.next_index > MaxWindowIndex) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }

  auto made = std::make_unique<Window>();
  Window& window = *made;
  window.handle = make_handle(current_process(), table.next_index++);
  window.window_class = window_class;
  window.title = title != nullptr ? std::u16string(title) : std::u16string();
  // WS_VISIBLE comes with the showing after WM_CREATE, as on the platform.
  window.style = style & ~WS_VISIBLE;
  window.ex_style = ex_style;
  window.rect = initial_rect(!child, style, x, y, width, height);
  if (child) {
    window.parent = parent_window->handle;
    window.id = reinterpret_cast<UINT_PTR>(menu);
  } else {
    window.owner = parent_window != nullptr ? root_window(parent_window)->handle : nullptr;
    window.menu = menu;
  }
  window.instance = instance;
  window.procedure = window_class->record.lpfnWndProc;
  window.extra.assign(static_cast<size_t>(window_class->record.cbWndExtra), 0);
  HWND handle = window.handle;
  table.windows[handle_index(handle)] = std::move(made);
  window_class->window_count++;
  insert_in_stack(window, child ? parent_window : nullptr);
  // A process with windows can be reached by the others.
  ensure_listening();

  CREATESTRUCTW creation{create_parameter,
                         instance,
                         menu,
                         parent_window != nullptr ? parent_window->handle : nullptr,
                         window.rect.bottom - window.rect.top,
                         window.rect.right - window.rect.left,
                         window.rect.top,
                         window.rect.left,
                         static_cast<LONG>(style),
                         title,
                         class_name,
                         ex_style};
  if (call_window_procedure(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) == -1) {
    destroy(handle);
    return nullptr;
  }
  // The window procedure may have destroyed the window itself.
  Window* created = find_window(handle);
  if (created == nullptr) return nullptr;
  RECT rect = created->rect;
  send(handle, WM_SIZE, SIZE_RESTORED,
       MAKELPARAM(static_cast<WORD>(rect.right - rect.left),
                  static_cast<WORD>(rect.bottom - rect.top)));
  send(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(rect.left), static_cast<WORD>(rect.top)));
  if (find_window(handle) == nullptr) return nullptr;
  if (!child) publish_top_level_windows();
  if ((style & WS_VISIBLE) != 0) ShowWindow(handle, SW_SHOW);
  return find_window(handle) != nullptr ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
  if (is_foreign(window)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!destroy(masked(window))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL IsWindow(HWND window) {
  if (window == nullptr) return FALSE;
  if (is_foreign(window)) return foreign_window_listed(window) ? TRUE : FALSE;
  return find_window(window) != nullptr ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
  Window* known = find_window(window);
  if (known == nullptr) return nullptr;
  return known->parent != nullptr ? known->parent : known->owner;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SETTEXT: {
      Window* known = find_window(window);
      if (known == nullptr) return FALSE;
      auto text = reinterpret_cast<LPCWSTR>(lparam);
      known->title = text != nullptr ? std::u16string(text) : std::u16string();
      if (is_top_level(*known)) publish_top_level_windows();
      return TRUE;
    }
    case WM_GETTEXT: {
      Window* known = find_window(window);
      auto buffer = reinterpret_cast<LPWSTR>(lparam);
      if (known == nullptr || buffer == nullptr || wparam == 0) return 0;
      size_t count = std::min<size_t>(known->title.size(), wparam - 1);
      std::copy_n(known->title.begin(), count, buffer);
      buffer[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: {
      Window* known = find_window(window);
      return known != nullptr ? static_cast<LRESULT>(known->title.size()) : 0;
    }
    case WM_PAINT:
      corv::display::default_paint(window);
      return 0;
    case WM_ERASEBKGND:
      return corv::display::default_erase_background(window, reinterpret_cast<HDC>(wparam));
    default:
      return 0;
  }
}

HWND FindWindowW(LPCWSTR class_name, LPCWSTR title) {
  std::u16string folded_class = class_name != nullptr ? corv::fold_case(class_name) : u"";
  auto matches = [&](const std::u16string& its_class, const std::u16string& its_title) {
    return (class_name == nullptr || corv::fold_case(its_class) == folded_class) &&
           (title == nullptr || its_title == title);
  };
  for (HWND handle : window_table().top_level) {
    Window* window = find_window(handle);
    if (window != nullptr && !window->destroying &&
        matches(window->window_class->name, window->title)) {
      return handle;
    }
  }
  for (const TopLevelEntry& entry : other_processes_windows()) {
    if (matches(entry.class_name, entry.title)) return reinterpret_cast<HWND>(entry.handle);
  }
  return nullptr;
}
