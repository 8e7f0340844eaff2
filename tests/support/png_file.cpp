/*
 * Decodes a PNG through libpng: read_png owns the file handle and row table, while read_png_rows
 * fills the header fields, then the pixels, and reports success.
 */
#include "support/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace corv::testing {
namespace {

// libpng leaves by longjmp: nothing with a destructor lives in read_png_rows.
bool read_png_rows(FILE* file, Png& png_file, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A libpng error further down jumps back here, so this branch also cleans up after a failed
  // decode.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_file.width = png_get_image_width(png, info);
  png_file.height = png_get_image_height(png, info);
  png_file.bit_depth = png_get_bit_depth(png, info);
  png_file.colour_type = png_get_color_type(png, info);
  // Other formats or larger sides still count as read, but leave pixels empty.
  if (png_file.bit_depth == 8 && png_file.colour_type == PNG_COLOR_TYPE_RGB &&
      png_file.width <= 4096 && png_file.height <= 4096) {
    png_file.pixels.resize(static_cast<size_t>(png_file.width) * png_file.height * 3);
    rows.resize(png_file.height);
    for (png_uint_32 y = 0; y < png_file.height; ++y) {
      // Rows are packed without padding: at width 10, row 2 starts at byte 60.
      rows[y] = png_file.pixels.data() + static_cast<size_t>(y) * png_file.width * 3;
    }
    png_read_image(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

Png read_png(const std::filesystem::path& path) {
  Png png_file;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (file == nullptr) return png_file;
  std::vector<png_bytep> rows;
  // After a failure midway, fields may already be filled although read is false.
  png_file.read = read_png_rows(file.get(), png_file, rows);
  return png_file;
}

}  // namespace corv::testing
