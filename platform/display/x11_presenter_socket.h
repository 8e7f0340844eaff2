// The X presenter's small images, written straight to the X connection's socket.
//
// XFlush polls the socket before it writes and reads it twice after (Xlib looks for
// replies to the requests it sent): three system calls of an idle clock's every tick that
// send nothing. This writer takes the socket's write side from Xlib the documented way
// (xcb_take_socket, after one XFlush of what Xlib holds), keeps it while nobody else
// writes, keeps small PutImage requests of its own, and sends them with one non-blocking
// write. It never reads: what the server sends stays on the socket and wakes the loop
// through the connection's descriptor.
//
// Whoever needs the socket next (Xlib, for any request) gets it back through XCB, and
// whatever is still kept is sent first, so requests reach the server in the order they
// were made. A write the socket cannot take whole is finished by XCB, which waits.
//
// Only for a server whose images take our 32-bit pixels as they are (its image byte order
// ours, 32 bits a pixel padded to 32 bits); open() says when it cannot be used. Main thread
// only, like the presenter.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace corv::display {

class X11PresenterSocket {
 public:
  // Null when libX11-xcb cannot be loaded or the server's images are not ours as they are.
  static std::unique_ptr<X11PresenterSocket> open(Display* display, Window target, GC context,
                                                  int depth);
  ~X11PresenterSocket();

  // Whether a PutImage of width x rows pixels is small enough to be kept (64 KiB).
  bool fits(int width, int rows) const;
  // Keeps a PutImage of width x rows pixels, rows `pitch` bytes apart, to (x, y).
  void put(const uint32_t* pixels, int pitch, int x, int y, int width, int rows);
  // Sends what is kept, without waiting for the server.
  void send();

 private:
  X11PresenterSocket(Display* display, xcb_connection_t* connection, Window target, GC context,
                     int depth);
  // Called by XCB when someone else needs the socket: what is kept goes first.
  static void give_back(void* closure);
  // Makes the socket's write side ours; false when the connection failed.
  bool take();
  void send_through_xcb();
  void forget_kept();

  Display* display_;
  xcb_connection_t* connection_;
  Window target_;
  unsigned long context_;  // the GC's server id
  int depth_;
  std::vector<uint8_t> kept_;  // requests made and not yet sent
  uint64_t kept_requests_ = 0;
  bool owned_ = false;  // the socket's write side is ours
  uint64_t sent_ = 0;   // while it is ours, the number of the last request sent
};

}  // namespace corv::display
