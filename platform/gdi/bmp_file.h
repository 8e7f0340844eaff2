// Reading BMP files: the pictures of a program's bitmap resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace corv::gdi {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// Uncompressed 1, 4, 8, 24 and 32-bit files (and 16 and 32-bit with bit-field masks),
// bottom-up or top-down. Nothing outside data is ever read: a truncated or inconsistent
// file gives nullopt.
std::optional<DecodedPicture> decode_bmp(const uint8_t* data, size_t size, int max_side);

}  // namespace corv::gdi
