#include "display/x11_presenter_socket.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace corv::display {
namespace {

// From libX11-xcb, loaded at run time: its development files need not be installed.
using GetConnection = xcb_connection_t* (*)(Display*);

GetConnection connection_getter() {
  static const GetConnection getter = [] {
    void* library = ::dlopen("libX11-xcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    return library != nullptr
               ? reinterpret_cast<GetConnection>(::dlsym(library, "XGetXCBConnection"))
               : nullptr;
  }();
  return getter;
}

// The core protocol's PutImage request.
constexpr uint8_t kPutImage = 72;
constexpr uint8_t kZPixmap = 2;
constexpr size_t kHeaderBytes = 24;
constexpr long kMostCoreWords = 65535;
// XCB widens the server's 16-bit sequence numbers from the replies it reads, so a reply
// must come at least every 65536 requests; well before that, a sync asks for one.
constexpr uint64_t kRequestsWithoutReply = 60000;
// Room for requests kept between sends: an idle tick's colon needs a few KiB.
constexpr size_t kRoomKept = 64 * 1024;

void store16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, sizeof value); }
void store32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

// What becomes of the socket when the writer has gone: nothing is kept, so nothing to send.
void nothing_kept(void*) {}

}  // namespace

std::unique_ptr<X11PresenterSocket> X11PresenterSocket::open(Display* display, Window target,
                                                             GC context, int depth) {
  GetConnection getter = connection_getter();
  if (getter == nullptr || context == nullptr) return nullptr;
  xcb_connection_t* connection = getter(display);
  if (connection == nullptr) return nullptr;
  // The server must take our pixels as they are: its byte order, 32 bits a pixel, rows
  // padded to 32 bits (so a row is exactly width * 4 bytes).
  const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (ImageByteOrder(display) != native) return nullptr;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool ours = false;
  for (int index = 0; formats != nullptr && index < count; ++index) {
    if (formats[index].depth == depth) {
      ours = formats[index].bits_per_pixel == 32 && formats[index].scanline_pad == 32;
    }
  }
  if (formats != nullptr) XFree(formats);
  if (!ours) return nullptr;
  XFlushGC(display, context);
  return std::unique_ptr<X11PresenterSocket>(
      new X11PresenterSocket(display, connection, target, context, depth));
}

X11PresenterSocket::X11PresenterSocket(Display* display, xcb_connection_t* connection,
                                       Window target, GC context, int depth)
    : display_(display),
      connection_(connection),
      target_(target),
      context_(XGContextFromGC(context)),
      depth_(depth) {}

X11PresenterSocket::~X11PresenterSocket() {
  send();
  // XCB would call back a writer that is gone: it gets a callback that needs none.
  uint64_t sent = 0;
  if (owned_) xcb_take_socket(connection_, &nothing_kept, nullptr, 0, &sent);
}

bool X11PresenterSocket::fits(int width, int rows) const {
  if (width <= 0 || rows <= 0) return false;
  const long most = std::min(XMaxRequestSize(display_), kMostCoreWords);
  const long long bytes = static_cast<long long>(width) * rows * 4 + kHeaderBytes;
  // A bigger image is copied nowhere: Xlib sends it from the strip itself.
  return bytes <= static_cast<long long>(kRoomKept) && bytes / 4 <= most;
}

void X11PresenterSocket::put(const uint32_t* pixels, int pitch, int x, int y, int width, int rows) {
  // Taken now, so that what Xlib was asked before goes before this, and what it is asked
  // after goes after.
  if (!take()) return;
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  const size_t length = kHeaderBytes + row_bytes * rows;
  const size_t at = kept_.size();
  kept_.resize(at + length);
  uint8_t* request = kept_.data() + at;
  // Fields in our own byte order, which the connection announced to the server.
  request[0] = kPutImage;
  request[1] = kZPixmap;
  store16(request + 2, static_cast<uint16_t>(length / 4));
  store32(request + 4, static_cast<uint32_t>(target_));
  store32(request + 8, static_cast<uint32_t>(context_));
  store16(request + 12, static_cast<uint16_t>(width));
  store16(request + 14, static_cast<uint16_t>(rows));
  store16(request + 16, static_cast<uint16_t>(static_cast<int16_t>(x)));
  store16(request + 18, static_cast<uint16_t>(static_cast<int16_t>(y)));
  request[20] = 0;  // left pad
  request[21] = static_cast<uint8_t>(depth_);
  request[22] = 0;
  request[23] = 0;
  const auto* from = reinterpret_cast<const uint8_t*>(pixels);
  for (int row = 0; row < rows; ++row) {
    std::memcpy(request + kHeaderBytes + row * row_bytes, from + static_cast<size_t>(row) * pitch,
                row_bytes);
  }
  ++kept_requests_;
  // Many bands go out as they come rather than kept all together.
  if (kept_.size() >= kRoomKept) send();
}

bool X11PresenterSocket::take() {
  // Taking the socket sends what Xlib and XCB hold first. While it is ours nobody else can
  // have asked anything: they would have taken it back, which sends what is kept.
  if (owned_) return true;
  // Xlib had the socket: its flush sends what it holds and reads what the server sent
  // into its queue, where the presenter looks for input after presenting. Xlib giving
  // the socket up would send it too, but could leave what it read in XCB's queue, for
  // which nothing wakes the loop.
  XFlush(display_);
  if (xcb_take_socket(connection_, &give_back, this, 0, &sent_) == 0) {
    // The connection failed; Xlib reports it at its next call.
    forget_kept();
    return false;
  }
  owned_ = true;
  return true;
}

void X11PresenterSocket::send() {
  // Even with nothing kept: whatever Xlib was asked meanwhile reaches the server now.
  if (!take() || kept_.empty()) return;
  if (sent_ + kept_requests_ - LastKnownRequestProcessed(display_) >= kRequestsWithoutReply) {
    // Xlib takes the socket back (what is kept goes first) and waits for a reply.
    XSync(display_, False);
    return;
  }
  // One write that never waits; what the socket does not take, XCB sends, waiting.
  iovec whole{kept_.data(), kept_.size()};
  msghdr message{};
  message.msg_iov = &whole;
  message.msg_iovlen = 1;
  ssize_t written =
      ::sendmsg(xcb_get_file_descriptor(connection_), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
  const size_t done = written > 0 ? static_cast<size_t>(written) : 0;
  iovec rest{kept_.data() + done, kept_.size() - done};
  // Also counts the requests, so that XCB and Xlib number the next ones right. With
  // nothing left to write, XCB takes an empty vector and only counts them.
  xcb_writev(connection_, &rest, rest.iov_len > 0 ? 1 : 0, kept_requests_);
  sent_ += kept_requests_;
  forget_kept();
}

void X11PresenterSocket::give_back(void* closure) {
  auto* self = static_cast<X11PresenterSocket*>(closure);
  self->owned_ = false;
  self->send_through_xcb();
}

void X11PresenterSocket::send_through_xcb() {
  if (kept_.empty()) return;
  iovec whole{kept_.data(), kept_.size()};
  xcb_writev(connection_, &whole, 1, kept_requests_);
  forget_kept();
}

void X11PresenterSocket::forget_kept() {
  // Room beyond what one send needs goes with the requests.
  if (kept_.capacity() > 2 * kRoomKept) {
    kept_ = std::vector<uint8_t>();
  } else {
    kept_.clear();
  }
  kept_requests_ = 0;
}

}  // namespace corv::display
