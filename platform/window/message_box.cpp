#include "base/device_log.h"
#include "corv/window.h"

// The device has no screen yet: every message box goes to the device log and is
// answered OK at once.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  corv::LogLine("msgbox")
      .add("text", text)
      .add("caption", caption)
      .add("type", static_cast<int64_t>(type))
      .add("owner", owner != nullptr)
      .add("answer", "OK")
      .write();
  return IDOK;
}
