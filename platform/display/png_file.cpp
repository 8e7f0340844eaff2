/*
 * Turns a packed 8-bit pixel buffer into a PNG by pointing libpng at its rows, without copying the
 * pixels. The row table is built before the libpng call, so its destructor stays outside the frame
 * that longjmp returns to. Once the file is open, a failed step unlinks it.
 */
#include "display/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>

namespace corv::display {
namespace {

// libpng reports errors by longjmp: nothing with a destructor may live in this frame
// between setjmp and the end.
bool write_png_rows(FILE* file, int width, int height, int colour_type,
                    std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Errors in the libpng calls below return here with a nonzero value; png and info are unchanged
  // since setjmp, so both still hold.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const std::filesystem::path& path, int width, int height, int channels,
               const std::vector<uint8_t>& pixels, mode_t mode) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
      pixels.size() != static_cast<size_t>(width) * height * channels) {
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Rows have no padding: at width 10 with 3 channels, row 2 starts at byte 60.
    rows[static_cast<size_t>(y)] =
        const_cast<png_bytep>(pixels.data()) + static_cast<size_t>(y) * width * channels;
  }
  std::error_code error;
  // The error goes unchecked because a missing folder makes the open below fail.
  std::filesystem::create_directories(path.parent_path(), error);
  int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (descriptor < 0) return false;
  FILE* file = ::fdopen(descriptor, "wb");
  if (file == nullptr) {
    ::close(descriptor);
    ::unlink(path.c_str());
    return false;
  }
  bool written = write_png_rows(
      file, width, height, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, rows);
  // fclose comes first so that it runs even after a failed write, and it reports errors from
  // flushing buffered bytes.
  written = std::fclose(file) == 0 && written;
  if (!written) ::unlink(path.c_str());
  return written;
}

}  // namespace corv::display
