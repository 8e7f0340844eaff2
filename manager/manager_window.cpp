#include "manager/manager_window.h"

#include "core/program_messages.h"
#include "core/schedule.h"
#include "corv/datetime.h"
#include "corv/gdi.h"
#include "corv/text.h"
#include "manager/launch.h"

namespace {

LRESULT CALLBACK ManagerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ALARM_EVENT:
      ForwardEventToMain(static_cast<int>(wparam), GetTickCount());
      return 0;
    case WM_LAUNCH_MAIN:
      LaunchMain(nullptr, false, -1, GetTickCount());
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

void ForwardEventToMain(int event_id, DWORD taken_tick) {
  HWND main_window = FindWindowW(MainWindowName, MainWindowName);
  if (main_window == nullptr) {
    WCHAR command_line[EventArgumentsCapacity];
    FormatEventArguments(event_id, command_line);
    LaunchMain(command_line, true, event_id, taken_tick);
    return;
  }
  WaitEventDelay(event_id, taken_tick);
  // The low bit brings the main window's topmost owned window, a ringing dialog, to the
  // front with it, so a second event never covers a ring.
  SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(main_window) | 1));
  PostMessageW(main_window, WM_ALARM_EVENT, static_cast<WPARAM>(event_id), 0);
}

bool RegisterManagerClass(HINSTANCE instance) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = ManagerWindowProc;
  window_class.hInstance = instance;
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszClassName = ManagerWindowName;
  return RegisterClassW(&window_class) != 0;
}

HWND CreateManagerWindow(HINSTANCE instance) {
  // Class and title are the same name because later instances search by both.
  return CreateWindowExW(0, ManagerWindowName, ManagerWindowName, 0, 0, 0, CW_USEDEFAULT,
                         CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}
