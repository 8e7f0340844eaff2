// LoadCursorW, SetCursor, GetCursor: the device's two cursors. A cursor's handle is its
// resource number, so the calls need no table; the display shows the host pointer.
#include "base/device_log.h"
#include "display/backend.h"
#include "display/screen.h"

namespace {

// The cursor SetCursor made current; null until a program sets one.
HCURSOR CurrentCursor = nullptr;

HCURSOR cursor_of(LPCWSTR name) { return reinterpret_cast<HCURSOR>(const_cast<LPWSTR>(name)); }

const char* cursor_name(HCURSOR cursor) {
  if (cursor == nullptr) return "none";
  return cursor == cursor_of(IDC_WAIT) ? "wait" : "arrow";
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (instance != nullptr || (name != IDC_ARROW && name != IDC_WAIT)) return nullptr;
  return cursor_of(name);
}

HCURSOR SetCursor(HCURSOR cursor) {
  using namespace corv;
  HCURSOR previous = CurrentCursor;
  if (cursor != nullptr && cursor != cursor_of(IDC_ARROW) && cursor != cursor_of(IDC_WAIT)) {
    return previous;  // not one of ours: nothing changes
  }
  if (cursor == previous) return previous;
  CurrentCursor = cursor;
  display::show_host_cursor(cursor == cursor_of(IDC_WAIT) ? display::HostCursor::busy
                                                          : display::HostCursor::ordinary);
  LogLine("display.cursor").add("cursor", cursor_name(cursor)).write();
  return previous;
}

HCURSOR GetCursor() { return CurrentCursor; }
