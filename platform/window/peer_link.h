// Messages to and from the windows of other processes of the device, over the sockets
// and in the conversation of window_protocol.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "corv/window.h"
#include "window/window_protocol.h"

namespace corv::window {

// Starts listening on this process's socket once, so other processes can reach its
// windows; false when that is impossible (logged).
bool ensure_listening();
// Stops listening and removes this process's socket and list (at exit).
void stop_listening();

// Acts on one packet read from the accepted connection descriptor (serial: its serial, to
// answer only the connection that asked), as the socket's reader does.
void handle_peer_packet(int descriptor, uint64_t serial, const window_protocol::Packet& packet);

// FALSE when the window's process is gone or refuses us.
BOOL post_to_process(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Waits for the answer, serving messages sent to this process meanwhile; 0 when the
// process is gone or dies first.
LRESULT send_to_process(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// window keeps its lowest bit.
BOOL set_foreground_in_process(HWND window);

// Asks another process's screen (window_protocol.h DisplayRequest) and waits for its
// answer, serving messages sent to this process meanwhile; 0 when it is gone.
LRESULT request_display(pid_t process, uint32_t request, uint64_t wparam, int64_t lparam);
// Answers the Display requests that reach this process (the display sets it); until then
// they answer 0.
using DisplayRequestHandler = LRESULT (*)(uint32_t request, uint64_t wparam, int64_t lparam);
void set_display_request_handler(DisplayRequestHandler handler);

}  // namespace corv::window
