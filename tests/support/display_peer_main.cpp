// A small device program with one screen-filling window, for the display tests that
// cross processes (corv key, tap, shot, screen) and the SDL test.
//
//   corv_display_peer RECORD-FILE [CLASS] [report] [type]
//
// Creates a visible window of class CLASS (default "DisplayPeer"), title "DisplayPeer",
// with CW_USEDEFAULT, and paints its client area red with a 10 x 10 blue square at
// (5, 5). Appends to RECORD-FILE, one line each:
//   painted                        after each WM_PAINT
//   keydown <vk>, keyup <vk>       WM_KEYDOWN, WM_KEYUP
//   char <code unit>               WM_CHAR
//   down <x> <y>, up <x> <y>       WM_LBUTTONDOWN, WM_LBUTTONUP (client coordinates)
//   size <width> <height>          WM_SIZE
//   setting <wParam> client <width> <height>   WM_SETTINGCHANGE, with the client size then
// With "report", half a second after the first paint it also writes
//   backend <name>, host <width> <height>, threads <count>, gl <yes|no>
// and ends. With "type", once the first paint is presented (the host window is open then)
// it also puts the host keyboard's typing of "Яw" and a Backspace into SDL's queue, as the
// SDL backend would receive them.
#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "corv/gdi.h"
#include "corv/window.h"
#include "display/screen.h"

namespace {

constexpr UINT_PTR ReportTimer = 1;
constexpr UINT ReportDelay = 500;
// Timers come after the loop has presented what was painted.
constexpr UINT_PTR TypeTimer = 2;

FILE* record = nullptr;
bool report = false;
bool report_armed = false;
bool type_text = false;
bool typed = false;  // the typing is in SDL's queue; the square turns green

void note(const std::string& line) {
  std::fputs((line + "\n").c_str(), record);
  std::fflush(record);
}

// The platform loads SDL when the screen opens and the program does not link it, so SDL's
// own queue is reached through the loaded library.
void type_on_host_keyboard() {
  using PushEvent = int (*)(SDL_Event*);
  void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  auto push_event =
      sdl != nullptr ? reinterpret_cast<PushEvent>(dlsym(sdl, "SDL_PushEvent")) : nullptr;
  if (push_event == nullptr) {
    note("no SDL");
    return;
  }
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "\xD0\xAFw");
  push_event(&text);
  SDL_Event backspace{};
  backspace.type = SDL_KEYDOWN;
  backspace.key.state = SDL_PRESSED;
  backspace.key.keysym.sym = SDLK_BACKSPACE;
  push_event(&backspace);
}

int thread_count() {
  int count = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (dirent* entry = ::readdir(tasks)) {
      if (entry->d_name[0] != '.') ++count;
    }
    ::closedir(tasks);
  }
  return count;
}

// Whether an OpenGL or EGL library (or a DRI driver) is mapped into the process.
bool opengl_loaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libGL") != std::string::npos || line.find("libEGL") != std::string::npos ||
        line.find("_dri.so") != std::string::npos) {
      return true;
    }
  }
  return false;
}

void paint(HWND window) {
  PAINTSTRUCT paint_record{};
  HDC context = BeginPaint(window, &paint_record);
  RECT client{};
  GetClientRect(window, &client);
  HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
  HBRUSH square_brush = CreateSolidBrush(typed ? RGB(0, 160, 0) : RGB(0, 0, 255));
  FillRect(context, &client, red);
  RECT square{5, 5, 15, 15};
  FillRect(context, &square, square_brush);
  EndPaint(window, &paint_record);
  DeleteObject(red);
  DeleteObject(square_brush);
  note("painted");
  if (report && !report_armed) {
    report_armed = true;
    if (type_text) SetTimer(window, TypeTimer, 1, nullptr);
    SetTimer(window, ReportTimer, ReportDelay, nullptr);
  }
}

LRESULT PeerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      note(std::string(message == WM_KEYDOWN ? "keydown " : "keyup ") + std::to_string(wparam));
      return 0;
    case WM_CHAR:
      note("char " + std::to_string(wparam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      note(std::string(message == WM_LBUTTONDOWN ? "down " : "up ") +
           std::to_string(GET_X_LPARAM(lparam)) + " " + std::to_string(GET_Y_LPARAM(lparam)));
      return 0;
    case WM_SIZE:
      note("size " + std::to_string(LOWORD(lparam)) + " " + std::to_string(HIWORD(lparam)));
      return 0;
    case WM_SETTINGCHANGE: {
      RECT client{};
      GetClientRect(window, &client);
      note("setting " + std::to_string(wparam) + " client " + std::to_string(client.right) + " " +
           std::to_string(client.bottom));
      return 0;
    }
    case WM_TIMER: {
      if (wparam == TypeTimer) {
        KillTimer(window, TypeTimer);
        type_on_host_keyboard();
        // The backend takes SDL's queue after a present (or when the X socket has input):
        // a changed square makes one.
        typed = true;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
      }
      KillTimer(window, ReportTimer);
      SIZE host = corv::display::host_window_size();
      note("backend " + corv::display::backend_name());
      note("host " + std::to_string(host.cx) + " " + std::to_string(host.cy));
      note("threads " + std::to_string(thread_count()));
      note(std::string("gl ") + (opengl_loaded() ? "yes" : "no"));
      DestroyWindow(window);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  record = std::fopen(argv[1], "a");
  if (record == nullptr) return 2;
  std::u16string class_name = u"DisplayPeer";
  for (int at = 2; at < argc; ++at) {
    std::string argument = argv[at];
    if (argument == "report") {
      report = true;
    } else if (argument == "type") {
      type_text = true;
    } else {
      class_name.assign(argument.begin(), argument.end());
    }
  }

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = PeerWindowProc;
  window_class.lpszClassName = class_name.c_str();
  if (RegisterClassW(&window_class) == 0) return 2;
  HWND window = CreateWindowExW(0, class_name.c_str(), u"DisplayPeer", WS_VISIBLE, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                nullptr, nullptr);
  if (window == nullptr) return 2;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) == 1) DispatchMessageW(&message);
  std::fclose(record);
  return static_cast<int>(message.wParam);
}
