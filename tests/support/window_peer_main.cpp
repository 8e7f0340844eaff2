// A small device program with one window, for the tests of messages between processes.
//
//   corv_window_peer RECORD-FILE [idle]
//
// Creates the window "PeerClass"/"PeerTitle" and a visible window "PeerDialog" owned by
// it, then runs the message loop. Every message the loop takes (the posted ones and the
// timer's ticks; sent ones never pass through the loop; nor the display's WM_PAINT) is
// appended to RECORD-FILE as "<message> <wParam> <lParam>" in decimal; "quit" ends the file. With "idle" a 1-second
// timer runs on the window.
//
// Messages sent to the window:
//   PeerAdd      answers wParam + lParam
//   PeerDie      ends the process at once, without answering
//   PeerAskBack  posts PeerPostedBack to window wParam, then sends it PeerSentBack (20, 22)
//                and answers that result + 1
// WM_CLOSE destroys the window, which ends the loop.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "corv/window.h"

namespace {

constexpr UINT PeerAdd = WM_APP + 1;
constexpr UINT PeerDie = WM_APP + 2;
constexpr UINT PeerAskBack = WM_APP + 4;
constexpr UINT PeerSentBack = WM_APP + 5;
constexpr UINT PeerPostedBack = WM_APP + 6;
constexpr UINT IdleTimer = 1;
constexpr int DieExitCode = 3;

FILE* record = nullptr;

void note(const std::string& line) {
  std::fputs((line + "\n").c_str(), record);
  std::fflush(record);
}

LRESULT PeerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case PeerAdd:
      return static_cast<LRESULT>(wparam) + lparam;
    case PeerDie:
      _exit(DieExitCode);
    case PeerAskBack: {
      auto asker = reinterpret_cast<HWND>(wparam);
      PostMessageW(asker, PeerPostedBack, 0, 0);
      return SendMessageW(asker, PeerSentBack, 20, 22) + 1;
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
  bool idle = argc > 2 && std::string(argv[2]) == "idle";

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = PeerWindowProc;
  window_class.lpszClassName = u"PeerClass";
  if (RegisterClassW(&window_class) == 0) return 2;
  HWND window = CreateWindowExW(0, u"PeerClass", u"PeerTitle", WS_VISIBLE, 0, 0, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return 2;
  if (CreateWindowExW(0, u"PeerClass", u"PeerDialog", WS_VISIBLE, 0, 0, CW_USEDEFAULT,
                      CW_USEDEFAULT, window, nullptr, nullptr, nullptr) == nullptr) {
    return 2;
  }
  if (idle) SetTimer(window, IdleTimer, 1000, nullptr);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) == 1) {
    if (message.message != WM_PAINT) {
      note(std::to_string(message.message) + " " + std::to_string(message.wParam) + " " +
           std::to_string(message.lParam));
    }
    DispatchMessageW(&message);
  }
  note("quit");
  std::fclose(record);
  return static_cast<int>(message.wParam);
}
