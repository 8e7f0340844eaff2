// Part of the file decoders' module (see codecs.h).
#include <dlfcn.h>
#include <mpg123.h>

// libsndfile decodes MP3 through libmpg123 and leaves its messages on, so a damaged frame
// prints "Illegal Audio-MPEG-Header" and its like to stderr, from whichever thread decodes,
// the audio thread included; neither library offers a hook for them. This definition
// takes the place of libmpg123's own for libsndfile (the module comes before the
// libraries it loads): it makes the handle with the library's function and
// turns the messages off on it. libsndfile still reports every failure through
// sf_strerror, which the engine logs.
extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
  using NewHandle = mpg123_handle* (*)(const char*, int*);
  static const auto library_new = reinterpret_cast<NewHandle>(dlsym(RTLD_NEXT, "mpg123_new"));
  if (library_new == nullptr) {
    if (error != nullptr) *error = MPG123_ERR;
    return nullptr;
  }
  mpg123_handle* handle = library_new(decoder, error);
  if (handle != nullptr) mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  return handle;
}
