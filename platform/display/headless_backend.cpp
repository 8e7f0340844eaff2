// The headless backend: the screen's pixels stay in the process (for `corv shot`); no SDL
// video, no host window, nothing that wakes the process.
#include <cstdlib>
#include <cstring>

#include "base/device.h"
#include "display/backend.h"

namespace corv::display {
namespace {

class HeadlessBackend : public Backend {
 public:
  const char* name() const override { return "headless"; }
  void present(const gdi::Surface&, const std::vector<RECT>&) override {}
  void resize(int, int) override {}
  void inhibit_screensaver(bool) override {}
  void pump_events() override {}
};

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0;
}

}  // namespace

bool display_wanted() {
  // The device's switch, for every program of it; CORV_HEADLESS=1 for one started from a
  // shell.
  if (device_config().headless) return false;
  const char* headless = std::getenv("CORV_HEADLESS");
  if (headless != nullptr && std::strcmp(headless, "1") == 0) return false;
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace corv::display
