// device.conf as a careless hand or a bad disk leaves it: whatever it holds, every property
// the device then has lies within its limits.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/atomic_file.h"
#include "base/device.h"

namespace {

// One throw-away device for the whole run, removed when the fuzzer ends.
struct FuzzDevice {
  std::filesystem::path folder;
  FuzzDevice() {
    char pattern[] = "/tmp/corv-fuzz-XXXXXX";
    folder = ::mkdtemp(pattern);
    ::setenv("CORV_DEVICE", folder.c_str(), 1);
    corv::ensure_device_folder();
  }
  ~FuzzDevice() {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzDevice device;
  std::string text(reinterpret_cast<const char*>(data), size);
  corv::replace_file_atomically(device.folder / "device.conf", text);
  ::unlink((device.folder / "log.jsonl").c_str());
  corv::DeviceConfig config = corv::device_config();
  if (config.screen_width < 1 || config.screen_width > 4096 || config.screen_height < 1 ||
      config.screen_height > 4096 || config.dots_per_inch < 1 ||
      (config.os_major_version != 4 && config.os_major_version != 5) ||
      (config.code_page != 65001 && config.code_page != 1251)) {
    abort();
  }
  return 0;
}
