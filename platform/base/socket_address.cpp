#include "base/socket_address.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace corv {

socklen_t socket_address_for(const std::filesystem::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() < sizeof address.sun_path) {
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return static_cast<socklen_t>(sizeof address);
  }
  // FNV-1a of the whole path: the same name in every process of the device.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  char name[40];
  int length = std::snprintf(name, sizeof name, "corvane-%016llx",
                             static_cast<unsigned long long>(hash));
  // An abstract name starts with a zero byte and is as long as the length says.
  std::memcpy(address.sun_path + 1, name, static_cast<size_t>(length));
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

}  // namespace corv
