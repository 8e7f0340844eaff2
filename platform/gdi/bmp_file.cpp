/*
 * Turns the bytes of a BMP file into a top-down array of 0x00RRGGBB pixels. decode_bmp first
 * gathers size, depth, compression and masks from whichever header is present, then validates them
 * together, loads a palette if the depth needs one, and finally converts row by row. Reader does
 * the byte access but checks bounds only when asked through has, so each block is checked before
 * it is read. Channel scales masked 16 and 32-bit values to 8 bits. Any failed check ends in
 * nullopt, never in a partial picture.
 */
#include "gdi/bmp_file.h"

#include <algorithm>
#include <bit>

namespace corv::gdi {
namespace {

// The second header starts here, so its fields are read at FileHeaderSize plus their offset within
// that header.
constexpr size_t FileHeaderSize = 14;
constexpr uint32_t CoreHeaderSize = 12;
constexpr uint32_t InfoHeaderSize = 40;
constexpr uint32_t CompressionNone = 0;
constexpr uint32_t CompressionBitFields = 3;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Written as a subtraction so that huge values from the file cannot wrap: offset + length might
  // overflow, while size_ - offset cannot once offset <= size_ holds. With size 100, offset 60 and
  // length 50, 50 <= 40 fails.
  bool has(size_t offset, size_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  // Like u32 and at, this does no checking; the caller must have covered the range with has.
  // Building the value byte by byte makes it little-endian on any host and at any alignment.
  uint16_t u16(size_t offset) const {
    return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  uint32_t u32(size_t offset) const {
    return uint32_t{data_[offset]} | (uint32_t{data_[offset + 1]} << 8) |
           (uint32_t{data_[offset + 2]} << 16) | (uint32_t{data_[offset + 3]} << 24);
  }
  const uint8_t* at(size_t offset) const { return data_ + offset; }

 private:
  const uint8_t* data_;
  size_t size_;
};

// One colour channel under a bit-field mask, widened to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t maximum = 0;

  // For the mask 0x7C00 the shift is 10 and the maximum 31. A zero mask returns early, leaving
  // maximum at 0, which value tests before dividing.
  explicit Channel(uint32_t channel_mask) : mask(channel_mask) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    maximum = mask >> shift;
  }
  uint32_t value(uint32_t pixel) const {
    if (maximum == 0) return 0;
    // Scales so that the channel's full value becomes 255: with a maximum of 31, 31 gives 255 and
    // 16 gives 4080 / 31 = 131.
    return ((pixel & mask) >> shift) * 255 / maximum;
  }
};

}  // namespace

std::optional<DecodedPicture> decode_bmp(const uint8_t* data, size_t size, int max_side) {
  Reader file(data, size);
  // The order matters: the null test and the length test come before the signature bytes are
  // touched. The 4 extra bytes are the size field of the second header, read just below.
  if (data == nullptr || !file.has(0, FileHeaderSize + 4) || data[0] != 'B' || data[1] != 'M') {
    return std::nullopt;
  }
  const size_t pixel_offset = file.u32(10);
  const uint32_t header_size = file.u32(FileHeaderSize);
  int64_t width = 0;
  int64_t height = 0;
  int bit_count = 0;
  uint32_t compression = CompressionNone;
  uint32_t colours_used = 0;
  size_t palette_entry = 4;
  size_t after_header = FileHeaderSize + header_size;
  uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};

  // The short header has unsigned 16-bit sides, so its height is never negative and its rows are
  // bottom-up. Its palette entries are 3 bytes, without the padding byte.
  if (header_size == CoreHeaderSize) {
    if (!file.has(FileHeaderSize, CoreHeaderSize)) return std::nullopt;
    width = file.u16(FileHeaderSize + 4);
    height = file.u16(FileHeaderSize + 6);
    bit_count = file.u16(FileHeaderSize + 10);
    palette_entry = 3;
  } else if (header_size >= InfoHeaderSize) {
    if (!file.has(FileHeaderSize, header_size)) return std::nullopt;
    width = static_cast<int32_t>(file.u32(FileHeaderSize + 4));
    height = static_cast<int32_t>(file.u32(FileHeaderSize + 8));
    bit_count = file.u16(FileHeaderSize + 14);
    compression = file.u32(FileHeaderSize + 16);
    colours_used = file.u32(FileHeaderSize + 32);
    if (compression == CompressionBitFields) {
      // The masks follow a plain info header, or sit inside the larger headers.
      size_t masks_at = FileHeaderSize + InfoHeaderSize;
      if (header_size == InfoHeaderSize) after_header += 12;
      if (!file.has(masks_at, 12)) return std::nullopt;
      for (int channel = 0; channel < 3; ++channel)
        masks[channel] = file.u32(masks_at + channel * 4);
    } else if (bit_count == 16) {
      // 16-bit pixels without masks are 5-5-5: red in bits 10 to 14, green in 5 to 9, blue in 0 to
      // 4.
      masks[0] = 0x7C00;
      masks[1] = 0x03E0;
      masks[2] = 0x001F;
    }
  } else {
    return std::nullopt;
  }

  const bool top_down = height < 0;
  // Safe for the lowest 32-bit value too, because height is held in 64 bits.
  if (top_down) height = -height;
  const bool palettised = bit_count == 1 || bit_count == 4 || bit_count == 8;
  const bool valid_compression =
      compression == CompressionNone ||
      (compression == CompressionBitFields && (bit_count == 16 || bit_count == 32));
  if (width <= 0 || height <= 0 || width > max_side || height > max_side || !valid_compression ||
      !(palettised || bit_count == 16 || bit_count == 24 || bit_count == 32)) {
    return std::nullopt;
  }

  std::vector<uint32_t> palette;
  if (palettised) {
    // Zero means a full table. At 4 bits, 0 gives 16 entries, 5 gives 5, and 300 is cut to 16,
    // since no index could reach further.
    size_t entries = colours_used != 0 ? colours_used : (size_t{1} << bit_count);
    entries = std::min(entries, size_t{1} << bit_count);
    if (!file.has(after_header, entries * palette_entry)) return std::nullopt;
    palette.resize(entries);
    for (size_t index = 0; index < entries; ++index) {
      const uint8_t* entry = file.at(after_header + index * palette_entry);
      // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored.
      palette[index] = (uint32_t{entry[2]} << 16) | (uint32_t{entry[1]} << 8) | entry[0];
    }
  }

  // Rows are padded to 4 bytes: 10 pixels at 4 bits give (40 + 31) / 32 * 4 = 8 bytes.
  const size_t row_bytes = static_cast<size_t>((width * bit_count + 31) / 32 * 4);
  // Covers every stored row at once, padding included, so the loops below need no checks of their
  // own.
  if (!file.has(pixel_offset, row_bytes * static_cast<size_t>(height))) return std::nullopt;

  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  DecodedPicture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.resize(static_cast<size_t>(width) * height);
  for (int64_t y = 0; y < height; ++y) {
    // Output is top row first. In a bottom-up file of height 3, y = 0 reads stored row 2.
    const int64_t stored_row = top_down ? y : height - 1 - y;
    const uint8_t* row = file.at(pixel_offset + static_cast<size_t>(stored_row) * row_bytes);
    uint32_t* out = picture.pixels.data() + static_cast<size_t>(y) * width;
    for (int64_t x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      if (palettised) {
        const int64_t bit = x * bit_count;
        const uint8_t byte = row[bit / 8];
        // The leftmost pixel sits in a byte's highest bits. At 4 bits, x = 3 is bit 12: byte 1,
        // shift 8 - 4 - 4 = 0, the low half.
        const int shift = 8 - bit_count - static_cast<int>(bit % 8);
        const uint32_t index = (byte >> shift) & ((1u << bit_count) - 1);
        // A short palette can leave indices without an entry; those become black instead of
        // reading past the table.
        pixel = index < palette.size() ? palette[index] : 0;
      } else if (bit_count == 24) {
        const uint8_t* at = row + x * 3;
        pixel = (uint32_t{at[2]} << 16) | (uint32_t{at[1]} << 8) | at[0];
      } else {
        const uint8_t* at = row + x * (bit_count / 8);
        const uint32_t raw = bit_count == 16 ? uint32_t{static_cast<uint16_t>(at[0] | (at[1] << 8))}
                                             : Reader(at, 4).u32(0);
        pixel = (red.value(raw) << 16) | (green.value(raw) << 8) | blue.value(raw);
      }
      out[x] = pixel;
    }
  }
  return picture;
}

}  // namespace corv::gdi
