// Start-up seen from outside: starts a command and watches the X server's root window until
// it has settled; prints the milliseconds from the start to the first moment the screen
// looked as it does once settled (the first complete paint), then ends the command.
//   corv-bench-first-paint SETTLE-MS COMMAND [ARGUMENT...]
// A picture that changes while settled (a blinking colon) counts as settled in each of its
// looks: every picture seen in the last part of the window is a settled one.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

extern char** environ;

namespace {

uint64_t picture_hash(XImage* image) {
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < image->height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(image->data + y * image->bytes_per_line);
    for (int x = 0; x < image->width * 4; ++x) {
      hash = (hash ^ row[x]) * 1099511628211ull;
    }
  }
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SETTLE-MS COMMAND [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  const auto settle = std::chrono::milliseconds(std::atoi(argv[1]));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first paint: no display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);

  using Clock = std::chrono::steady_clock;
  std::map<uint64_t, Clock::duration> first_seen;  // picture -> when it was first seen
  std::set<uint64_t> settled;                      // pictures of the last part of the window
  const auto start = Clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
    std::fprintf(stderr, "first paint: cannot start %s\n", argv[2]);
    return 1;
  }
  const auto settled_from = settle * 6 / 10;
  for (;;) {
    const auto now = Clock::now() - start;
    if (now > settle) break;
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image != nullptr) {
      uint64_t hash = picture_hash(image);
      XDestroyImage(image);
      first_seen.emplace(hash, now);
      if (now >= settled_from) settled.insert(hash);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  Clock::duration first_complete = settle;
  for (uint64_t hash : settled) first_complete = std::min(first_complete, first_seen[hash]);
  std::printf("%.1f\n", std::chrono::duration<double, std::milli>(first_complete).count());
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return 0;
}
