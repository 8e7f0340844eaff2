// libpng, loaded at its first call (a screenshot, the host window's icon): the programs do
// not link it, so that a program that never writes a picture does not map it and zlib at
// every start.
//
// Each function below has libpng's own name and declaration, so the compiler checks every
// signature. Without the library no picture is begun: png_create_write_struct answers
// null, as it does when it cannot allocate.
#include <png.h>

#include "base/shared_library.h"

namespace {
constinit corv::SharedLibrary png_library{"libpng16.so.16", "library"};
}  // namespace

#define CORV_PNG(name) corv::library_function<&name>(png_library, #name)

png_structp png_create_write_struct(png_const_charp user_png_ver, png_voidp error_ptr,
                                    png_error_ptr error_fn, png_error_ptr warn_fn) {
  auto real = CORV_PNG(png_create_write_struct);
  return real != nullptr ? real(user_png_ver, error_ptr, error_fn, warn_fn) : nullptr;
}

// The calls below are only made on a struct the library made, so the library is there.
png_infop png_create_info_struct(png_const_structrp png_ptr) {
  return CORV_PNG(png_create_info_struct)(png_ptr);
}

void png_destroy_write_struct(png_structpp png_ptr_ptr, png_infopp info_ptr_ptr) {
  if (auto real = CORV_PNG(png_destroy_write_struct)) real(png_ptr_ptr, info_ptr_ptr);
}

jmp_buf* png_set_longjmp_fn(png_structrp png_ptr, png_longjmp_ptr longjmp_fn,
                            size_t jmp_buf_size) {
  return CORV_PNG(png_set_longjmp_fn)(png_ptr, longjmp_fn, jmp_buf_size);
}

void png_init_io(png_structrp png_ptr, png_FILE_p fp) { CORV_PNG(png_init_io)(png_ptr, fp); }

void png_set_IHDR(png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width,
                  png_uint_32 height, int bit_depth, int color_type, int interlace_method,
                  int compression_method, int filter_method) {
  CORV_PNG(png_set_IHDR)
  (png_ptr, info_ptr, width, height, bit_depth, color_type, interlace_method, compression_method,
   filter_method);
}

void png_write_info(png_structrp png_ptr, png_const_inforp info_ptr) {
  CORV_PNG(png_write_info)(png_ptr, info_ptr);
}

void png_write_image(png_structrp png_ptr, png_bytepp image) {
  CORV_PNG(png_write_image)(png_ptr, image);
}

void png_write_end(png_structrp png_ptr, png_inforp info_ptr) {
  CORV_PNG(png_write_end)(png_ptr, info_ptr);
}
