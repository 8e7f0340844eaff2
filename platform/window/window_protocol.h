// The conversation between the window systems of two processes of the device.
//
// Each process with windows listens on a Unix socket (SOCK_SEQPACKET, so one packet is one
// record) named by its pid in device_run_folder()/windows/, a folder only the device's
// user may enter; both ends check the other's user id (SO_PEERCRED) and refuse a stranger.
// A sender keeps one connection per receiving process, so its messages arrive in the
// order it sent them. On that connection:
//
//   sender -> receiver   Post           queue (window, message, wparam, lparam) there
//   sender -> receiver   Send           call the window procedure now, then answer:
//   receiver -> sender   Reply          (result) for the latest unanswered Send
//   sender -> receiver   SetForeground  bring window (low bit: its topmost owned window)
//                                       to the front
//   sender -> receiver   Display        a request to the receiver's screen (message: a
//                                       DisplayRequest below), answered with a Reply
//
// While a sender waits for a Reply it serves the Sends that reach its own socket (a
// receiver's window procedure may send back), and queues the Posts. A connection that
// closes before the Reply means the receiver died: the Send answers 0.
//
// Only integers cross: a pointer in wparam or lparam means nothing in the other process,
// so a receiver takes only the messages of carries_no_pointer(): the programs' own
// (WM_USER and up) and the system messages whose parameters are plain numbers or handles.
// Any other is dropped (a Send of it answers 0). WM_SETTINGCHANGE crosses with its wParam
// alone, as its lParam may point to a text.
#pragma once

#include <cstdint>

#include "corv/window.h"

namespace corv::window_protocol {

constexpr bool carries_no_pointer(uint32_t message) {
  switch (message) {
    case WM_NULL:
    case WM_SIZE:
    case WM_MOVE:
    case WM_ACTIVATE:
    case WM_ENABLE:
    case WM_PAINT:
    case WM_CLOSE:
    case WM_SHOWWINDOW:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_COMMAND:
    case WM_HOTKEY:
    case WM_HIBERNATE:
    case WM_SETTINGCHANGE:
      return true;
    default:
      return message >= WM_USER;
  }
}

constexpr int64_t crossing_lparam(uint32_t message, int64_t lparam) {
  return message == WM_SETTINGCHANGE ? 0 : lparam;
}

enum class PacketKind : uint32_t {
  Post = 1,
  Send = 2,
  Reply = 3,
  SetForeground = 4,
  Display = 5,
};

// Requests to another process's screen (a Display packet's message). The result is 0 when
// the process has no screen or refused.
enum class DisplayRequest : uint32_t {
  // wparam: a number; the receiver writes its screen as a PNG to
  // device_run_folder()/shots/shot-<number in hex>.png (nowhere else) and answers 1.
  Shot = 1,
  // wparam: a VK_ key; lparam: 1 pressed, 0 released. As if typed; answers 1.
  Key = 2,
  // wparam: x | y << 16 in device pixels; lparam: 0 down, 1 move, 2 up. As if tapped.
  Stylus = 3,
  // wparam: width | height << 16: the device's screen changed size; answers 1.
  ScreenSize = 4,
  // wparam: one UTF-16 code unit, as if typed: WM_CHAR to the active window; answers 1.
  Text = 5,
};

struct Packet {
  PacketKind kind;
  uint32_t message;  // Post, Send
  uint64_t window;   // handle value, lowest bit as the caller gave it
  uint64_t wparam;
  int64_t lparam;  // Reply: the window procedure's result
};

}  // namespace corv::window_protocol
