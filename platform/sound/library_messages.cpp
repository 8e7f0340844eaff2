#include "sound/library_messages.h"

#include <SDL.h>
#include <dlfcn.h>
#include <mpg123.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "base/device_log.h"

namespace corv::sound {
namespace {

// Whether a library's message is new. The same messages come back at every retry of an
// output that cannot open and at every opening of some drivers, so each is logged the
// first time only; the memory is bounded, and starts again when it is full.
bool first_time(const char* library, const std::string& text) {
  constexpr size_t kMostRemembered = 256;
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard lock(mutex);
  if (said.size() >= kMostRemembered) said.clear();
  return said.insert(std::string(library) + ": " + text).second;
}

// ALSA's error handler, as its documentation gives it: the source file, line and function
// that raised the message, an error number (negative errno, or 0) and printf arguments.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void log_alsa_message(const char* /*file*/, int /*line*/, const char* function, int error,
                      const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (!first_time("alsa", std::string(function != nullptr ? function : "") + " " + text)) return;
  LogLine line("sound.library");
  line.add("library", "alsa").add("where", function).add("text", text);
  if (error != 0) line.add("error", std::strerror(std::abs(error)));
  line.write();
}

void log_sdl_message(void* /*user*/, int category, SDL_LogPriority priority, const char* text) {
  if (!first_time("sdl", text != nullptr ? text : "")) return;
  LogLine("sound.library")
      .add("library", "sdl")
      .add("category", category)
      .add("priority", static_cast<int>(priority))
      .add("text", text)
      .write();
}

// SDL loads ALSA by itself when it looks for a driver. Loading the same library first and
// setting its error handler makes SDL's copy (the same one) report into the log; it stays
// loaded for the process, so the handler is never lost. A host without ALSA has nothing
// to route.
void route_alsa_messages() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW);
  if (alsa == nullptr) return;
  auto set_handler =
      reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(&log_alsa_message);
}

}  // namespace

void route_library_messages() {
  static std::once_flag routed;
  std::call_once(routed, [] {
    route_alsa_messages();
    SDL_LogSetOutputFunction(&log_sdl_message, nullptr);
  });
}

}  // namespace corv::sound

// libsndfile decodes MP3 through libmpg123 and leaves its messages on, so a damaged frame
// prints "Illegal Audio-MPEG-Header" and its like to stderr, from whichever thread decodes,
// the audio thread included; neither library offers a hook for them. This definition
// takes the place of libmpg123's own for the whole program (a program's own symbols come
// before those of its libraries): it makes the handle with the library's function and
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
