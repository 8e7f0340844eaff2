// Window-socket packets as another program of the device may send them: any kind, message,
// window and parameters. Handling them never crashes, and what they queue is taken again.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "base/device.h"
#include "corv/window.h"
#include "window/peer_link.h"
#include "window/window_protocol.h"

namespace {

LRESULT CALLBACK quiet_procedure(HWND, UINT, WPARAM, LPARAM) { return 0; }

// One throw-away device with one window for the whole run, removed when the fuzzer ends.
struct FuzzDevice {
  std::filesystem::path folder;
  HWND window = nullptr;
  FuzzDevice() {
    char pattern[] = "/tmp/corv-fuzz-XXXXXX";
    folder = ::mkdtemp(pattern);
    ::setenv("CORV_DEVICE", folder.c_str(), 1);
    corv::ensure_device_folder();
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = quiet_procedure;
    window_class.lpszClassName = u"FuzzClass";
    RegisterClassW(&window_class);
    window = CreateWindowExW(0, u"FuzzClass", u"Fuzz", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
  }
  ~FuzzDevice() {
    corv::window::stop_listening();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzDevice device;
  using corv::window_protocol::Packet;
  for (size_t at = 0; at + sizeof(Packet) <= size; at += sizeof(Packet)) {
    Packet packet{};
    std::memcpy(&packet, data + at, sizeof packet);
    // A window field below 256 stands for the real window (keeping its lowest bit), so
    // packets reach a window procedure as well as the refusals of unknown handles.
    if (packet.window < 256) {
      packet.window = reinterpret_cast<uintptr_t>(device.window) | (packet.window & 1);
    }
    corv::window::handle_peer_packet(-1, 0, packet);
  }
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  return 0;
}
