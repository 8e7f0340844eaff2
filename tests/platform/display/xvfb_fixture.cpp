/*
 * Starts a private X server for a test, points DISPLAY at it, and afterwards stops it and puts
 * DISPLAY back. The server picks its own display number and reports it through a pipe, so
 * start_server() returns only when clients can connect. The two free functions look at the result
 * through a separate client connection.
 */
#include "platform/display/xvfb_fixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace corv::testing {

void XvfbTest::start_server(int width, int height) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is needed (apt-get install xvfb)";
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The child inherits this end of the pipe under the same number, so the number can be passed as
  // an argument.
  std::string descriptor = std::to_string(ends[1]);
  std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> texts = {"/usr/bin/Xvfb", "-displayfd", descriptor, "-screen", "0", size,
                                    "-nolisten",     "tcp"};
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  ASSERT_EQ(::posix_spawn(&server_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  ::close(ends[1]);
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  // The read blocks until the newline. Our copy of the write end is closed, so a server that dies
  // early ends the loop and leaves number empty.
  char digit = 0;
  while (::read(ends[0], &digit, 1) == 1 && digit != '\n') number += digit;
  ::close(ends[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  display_name_ = ":" + number;
  if (const char* previous = std::getenv("DISPLAY")) previous_display_ = previous;
  ::setenv("DISPLAY", display_name_.c_str(), 1);
}

void XvfbTest::TearDown() {
  // A test may have stopped the server, and a stopped process does not act on SIGTERM until it is
  // continued.
  if (server_ > 0) {
    ::kill(server_, SIGCONT);
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
    server_ = 0;
  }
  if (previous_display_.empty()) {
    ::unsetenv("DISPLAY");
  } else {
    ::setenv("DISPLAY", previous_display_.c_str(), 1);
  }
}

Window find_window(Display* viewer, int width, int height) {
  Window root = DefaultRootWindow(viewer);
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(viewer, root, &root, &parent, &children, &count) == 0) return 0;
  // XQueryTree lists children from bottom to top, so the last match is the topmost one.
  for (unsigned index = 0; index < count; ++index) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(viewer, children[index], &attributes) != 0 &&
        attributes.map_state == IsViewable &&
        (width == 0 || (attributes.width == width && attributes.height == height))) {
      found = children[index];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

uint32_t window_pixel(Display* viewer, Window window, int x, int y) {
  XImage* image = XGetImage(viewer, window, x, y, 1, 1, AllPlanes, ZPixmap);
  // Real colours are masked to 24 bits, so this value cannot be mistaken for one.
  if (image == nullptr) return 0xFFFFFFFF;
  uint32_t value = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return value;
}

}  // namespace corv::testing
