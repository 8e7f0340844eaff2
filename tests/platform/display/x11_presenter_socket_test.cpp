// The presenter's own writes to the X socket beside Xlib's requests on one connection:
// the images arrive, requests reach the server in the order they were made, whoever
// writes, and Xlib's replies still match their requests after more requests than a
// 16-bit sequence number counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

// Last: it brings Xlib, whose macros would break the headers above.
#include "display/x11_presenter_socket.h"
#include "platform/display/xvfb_fixture.h"

namespace corv::testing {
namespace {

constexpr uint32_t kRed = 0xC80000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;

class X11PresenterSocketTest : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped()) return;
    display_ = XOpenDisplay(display_name_.c_str());
    ASSERT_NE(display_, nullptr);
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 64, 32, 0, 0, 0);
    XMapWindow(display_, window_);
    context_ = XCreateGC(display_, window_, 0, nullptr);
    XSync(display_, False);
    socket_ = display::X11PresenterSocket::open(display_, window_, context_,
                                                DefaultDepth(display_, screen));
    ASSERT_NE(socket_, nullptr) << "libX11-xcb is missing or Xvfb's images are not 32-bit";
  }

  void TearDown() override {
    socket_.reset();
    if (display_ != nullptr) {
      XFreeGC(display_, context_);
      XCloseDisplay(display_);
    }
    XvfbTest::TearDown();
  }

  // Puts a width x rows square of one colour at (x, y).
  void put_square(int x, int y, int width, int rows, uint32_t colour) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * rows, colour);
    socket_->put(pixels.data(), width * 4, x, y, width, rows);
  }

  // The window's pixel, read through the same connection (a round trip of Xlib's).
  uint32_t pixel(int x, int y) { return window_pixel(display_, window_, x, y); }

  Display* display_ = nullptr;
  Window window_ = 0;
  GC context_ = nullptr;
  std::unique_ptr<display::X11PresenterSocket> socket_;
};

TEST_F(X11PresenterSocketTest, RequestsArriveInTheOrderTheyWereMadeWhoeverWrites) {
  // Kept, then sent: a red square at (0, 0) to (8, 8), a blue one at (8, 0) to (16, 8).
  put_square(0, 0, 8, 8, kRed);
  put_square(8, 0, 8, 8, kBlue);
  socket_->send();
  EXPECT_EQ(pixel(3, 3), kRed);
  EXPECT_EQ(pixel(12, 3), kBlue);

  // Kept, then covered by Xlib before it is sent: Xlib takes the socket, and what was kept
  // goes first, so Xlib's green wins at (20, 0) to (28, 8).
  put_square(20, 0, 8, 8, kRed);
  XSetForeground(display_, context_, kGreen);
  XFillRectangle(display_, window_, context_, 20, 0, 8, 8);
  // Then kept over Xlib's green, after Xlib had the socket: blue at (24, 4) to (28, 8).
  put_square(24, 4, 4, 4, kBlue);
  socket_->send();
  EXPECT_EQ(pixel(21, 1), kGreen);
  EXPECT_EQ(pixel(25, 5), kBlue);

  // Nothing kept: the GC's change Xlib still holds goes out too.
  XSetForeground(display_, context_, kRed);
  XFillRectangle(display_, window_, context_, 40, 0, 4, 4);
  socket_->send();
  EXPECT_EQ(pixel(41, 1), kRed);
}

TEST_F(X11PresenterSocketTest, RepliesMatchTheirRequestsBeyondSixtyFiveThousandRequests) {
  // 70,000 one-pixel puts, sent a hundred at a time, with no reply in between: XCB can
  // only number the replies that follow if the writer asks for one in time.
  constexpr int kPuts = 70000;
  for (int index = 0; index < kPuts; ++index) {
    put_square(index % 32, 16, 1, 1, index % 2 == 0 ? kRed : kBlue);
    if (index % 100 == 99) socket_->send();
  }
  put_square(50, 20, 2, 2, kGreen);
  socket_->send();
  EXPECT_EQ(pixel(51, 21), kGreen);
  // The last put at column 0 is number 69,984 (even: red), at column 31 number 69,983.
  EXPECT_EQ(pixel(0, 16), kRed);
  EXPECT_EQ(pixel(31, 16), kBlue);
  XWindowAttributes attributes{};
  EXPECT_NE(XGetWindowAttributes(display_, window_, &attributes), 0);
  EXPECT_EQ(attributes.width, 64);
}

}  // namespace
}  // namespace corv::testing
