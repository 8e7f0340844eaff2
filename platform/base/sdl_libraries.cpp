// SDL2 and SDL2_ttf, loaded at their first call. The programs do not link them: they and
// the fifty libraries they bring (the sound servers' clients, libsndfile with its codecs,
// Wayland, ...) cost a program about 8 ms of its start, which a program that never draws
// text, opens a display or plays sound (the manager on an alarm's road) should not pay.
//
// Each function below has the name and the declaration that SDL's own headers give, so
// the platform calls SDL as usual and the compiler checks every signature. It takes its
// target from the library's own handle (never RTLD_DEFAULT, which would find the
// forwarder itself) and keeps it. When a library cannot be loaded, the device log says
// why once, and every call fails as that call fails in SDL (null, -1, 0, SDL_FALSE or
// nothing), with the reason for SDL_GetError (TTF_GetError is SDL_GetError).
#include <SDL.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

#include <mutex>

#include "base/shared_library.h"
#include "base/sdl_libraries.h"

namespace corv {
namespace {

// SDL's own events in the device log: sdl.load, sdl.unavailable.
constinit SharedLibrary sdl_library{"libSDL2-2.0.so.0", "sdl"};
constinit SharedLibrary ttf_library{"libSDL2_ttf-2.0.so.0", "sdl"};

// SDL's error text for a call that could not be made. While SDL itself is missing,
// SDL_GetError answers with that; otherwise SDL keeps the text.
void report_failure(const SharedLibrary& library, const char* name) {
  void* sdl = library_handle(sdl_library, name);
  if (sdl == nullptr) return;
  using SetError = int (*)(const char* format, ...);
  auto set_error = reinterpret_cast<SetError>(::dlsym(sdl, "SDL_SetError"));
  if (set_error == nullptr) return;
  if (library.handle == nullptr) {
    set_error("%s", library.failure);
  } else {
    set_error("%s has no %s", library.soname, name);
  }
}

// The library's function that the forwarder `Forwarder` stands for; null when it is
// missing, the failure then reported.
template <auto Forwarder>
auto target(SharedLibrary& library, const char* name) {
  const auto function = library_function<Forwarder>(library, name);
  if (function == nullptr) report_failure(library, name);
  return function;
}

}  // namespace

void preload_sdl_libraries() {
  static std::once_flag started;
  // SDL2_ttf brings SDL2 and the rest with it; the flags are library_handle's.
  std::call_once(started, [] { preload_library(ttf_library.soname, RTLD_LAZY | RTLD_LOCAL); });
}

}  // namespace corv

#define CORV_SDL(name) corv::target<&name>(corv::sdl_library, #name)
#define CORV_TTF(name) corv::target<&name>(corv::ttf_library, #name)

// ---- SDL: errors, hints, environment, subsystems ---------------------------------------

const char* SDL_GetError(void) {
  if (corv::library_handle(corv::sdl_library, "SDL_GetError") == nullptr) {
    return corv::sdl_library.failure;
  }
  auto real = CORV_SDL(SDL_GetError);
  return real != nullptr ? real() : "";
}

SDL_bool SDL_SetHint(const char* name, const char* value) {
  auto real = CORV_SDL(SDL_SetHint);
  return real != nullptr ? real(name, value) : SDL_FALSE;
}

SDL_bool SDL_SetHintWithPriority(const char* name, const char* value, SDL_HintPriority priority) {
  auto real = CORV_SDL(SDL_SetHintWithPriority);
  return real != nullptr ? real(name, value, priority) : SDL_FALSE;
}

int SDL_setenv(const char* name, const char* value, int overwrite) {
  auto real = CORV_SDL(SDL_setenv);
  return real != nullptr ? real(name, value, overwrite) : -1;
}

void SDL_LogSetOutputFunction(SDL_LogOutputFunction callback, void* userdata) {
  if (auto real = CORV_SDL(SDL_LogSetOutputFunction)) real(callback, userdata);
}

int SDL_InitSubSystem(Uint32 flags) {
  auto real = CORV_SDL(SDL_InitSubSystem);
  return real != nullptr ? real(flags) : -1;
}

void SDL_QuitSubSystem(Uint32 flags) {
  if (auto real = CORV_SDL(SDL_QuitSubSystem)) real(flags);
}

// ---- SDL: audio ------------------------------------------------------------------------

const char* SDL_GetCurrentAudioDriver(void) {
  auto real = CORV_SDL(SDL_GetCurrentAudioDriver);
  return real != nullptr ? real() : nullptr;
}

int SDL_GetDefaultAudioInfo(char** name, SDL_AudioSpec* spec, int iscapture) {
  auto real = CORV_SDL(SDL_GetDefaultAudioInfo);
  return real != nullptr ? real(name, spec, iscapture) : -1;
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes) {
  auto real = CORV_SDL(SDL_OpenAudioDevice);
  return real != nullptr ? real(device, iscapture, desired, obtained, allowed_changes) : 0;
}

void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
  if (auto real = CORV_SDL(SDL_PauseAudioDevice)) real(dev, pause_on);
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
  if (auto real = CORV_SDL(SDL_CloseAudioDevice)) real(dev);
}

// ---- SDL: surfaces ---------------------------------------------------------------------

SDL_Surface* SDL_CreateRGBSurfaceWithFormatFrom(void* pixels, int width, int height, int depth,
                                                int pitch, Uint32 format) {
  auto real = CORV_SDL(SDL_CreateRGBSurfaceWithFormatFrom);
  return real != nullptr ? real(pixels, width, height, depth, pitch, format) : nullptr;
}

void SDL_FreeSurface(SDL_Surface* surface) {
  if (auto real = CORV_SDL(SDL_FreeSurface)) real(surface);
}

int SDL_LockSurface(SDL_Surface* surface) {
  auto real = CORV_SDL(SDL_LockSurface);
  return real != nullptr ? real(surface) : -1;
}

void SDL_UnlockSurface(SDL_Surface* surface) {
  if (auto real = CORV_SDL(SDL_UnlockSurface)) real(surface);
}

int SDL_FillRect(SDL_Surface* dst, const SDL_Rect* rect, Uint32 color) {
  auto real = CORV_SDL(SDL_FillRect);
  return real != nullptr ? real(dst, rect, color) : -1;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b) {
  auto real = CORV_SDL(SDL_MapRGB);
  return real != nullptr ? real(format, r, g, b) : 0;
}

// ---- SDL: windows and the display ------------------------------------------------------

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  auto real = CORV_SDL(SDL_CreateWindow);
  return real != nullptr ? real(title, x, y, w, h, flags) : nullptr;
}

void SDL_DestroyWindow(SDL_Window* window) {
  if (auto real = CORV_SDL(SDL_DestroyWindow)) real(window);
}

Uint32 SDL_GetWindowFlags(SDL_Window* window) {
  auto real = CORV_SDL(SDL_GetWindowFlags);
  return real != nullptr ? real(window) : 0;
}

void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
  if (auto real = CORV_SDL(SDL_GetWindowSize)) {
    real(window, w, h);
    return;
  }
  if (w != nullptr) *w = 0;
  if (h != nullptr) *h = 0;
}

void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
  if (auto real = CORV_SDL(SDL_SetWindowSize)) real(window, w, h);
}

int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
  auto real = CORV_SDL(SDL_SetWindowFullscreen);
  return real != nullptr ? real(window, flags) : -1;
}

void SDL_SetWindowIcon(SDL_Window* window, SDL_Surface* icon) {
  if (auto real = CORV_SDL(SDL_SetWindowIcon)) real(window, icon);
}

SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
  auto real = CORV_SDL(SDL_GetWindowSurface);
  return real != nullptr ? real(window) : nullptr;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
  auto real = CORV_SDL(SDL_UpdateWindowSurfaceRects);
  return real != nullptr ? real(window, rects, numrects) : -1;
}

SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info) {
  auto real = CORV_SDL(SDL_GetWindowWMInfo);
  return real != nullptr ? real(window, info) : SDL_FALSE;
}

void SDL_RaiseWindow(SDL_Window* window) {
  if (auto real = CORV_SDL(SDL_RaiseWindow)) real(window);
}

int SDL_FlashWindow(SDL_Window* window, SDL_FlashOperation operation) {
  auto real = CORV_SDL(SDL_FlashWindow);
  return real != nullptr ? real(window, operation) : -1;
}

int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
  auto real = CORV_SDL(SDL_GetDisplayUsableBounds);
  return real != nullptr ? real(displayIndex, rect) : -1;
}

void SDL_DisableScreenSaver(void) {
  if (auto real = CORV_SDL(SDL_DisableScreenSaver)) real();
}

void SDL_EnableScreenSaver(void) {
  if (auto real = CORV_SDL(SDL_EnableScreenSaver)) real();
}

// ---- SDL: input and the pointer --------------------------------------------------------

int SDL_PollEvent(SDL_Event* event) {
  auto real = CORV_SDL(SDL_PollEvent);
  return real != nullptr ? real(event) : 0;
}

SDL_bool SDL_HasEvents(Uint32 minType, Uint32 maxType) {
  auto real = CORV_SDL(SDL_HasEvents);
  return real != nullptr ? real(minType, maxType) : SDL_FALSE;
}

void SDL_StartTextInput(void) {
  if (auto real = CORV_SDL(SDL_StartTextInput)) real();
}

SDL_Cursor* SDL_CreateSystemCursor(SDL_SystemCursor id) {
  auto real = CORV_SDL(SDL_CreateSystemCursor);
  return real != nullptr ? real(id) : nullptr;
}

SDL_Cursor* SDL_GetDefaultCursor(void) {
  auto real = CORV_SDL(SDL_GetDefaultCursor);
  return real != nullptr ? real() : nullptr;
}

void SDL_SetCursor(SDL_Cursor* cursor) {
  if (auto real = CORV_SDL(SDL_SetCursor)) real(cursor);
}

void SDL_FreeCursor(SDL_Cursor* cursor) {
  if (auto real = CORV_SDL(SDL_FreeCursor)) real(cursor);
}

// ---- SDL_ttf ---------------------------------------------------------------------------

int TTF_Init(void) {
  auto real = CORV_TTF(TTF_Init);
  return real != nullptr ? real() : -1;
}

TTF_Font* TTF_OpenFont(const char* file, int ptsize) {
  auto real = CORV_TTF(TTF_OpenFont);
  return real != nullptr ? real(file, ptsize) : nullptr;
}

void TTF_CloseFont(TTF_Font* font) {
  if (auto real = CORV_TTF(TTF_CloseFont)) real(font);
}

int TTF_SetFontSize(TTF_Font* font, int ptsize) {
  auto real = CORV_TTF(TTF_SetFontSize);
  return real != nullptr ? real(font, ptsize) : -1;
}

int TTF_FontAscent(const TTF_Font* font) {
  auto real = CORV_TTF(TTF_FontAscent);
  return real != nullptr ? real(font) : 0;
}

int TTF_FontDescent(const TTF_Font* font) {
  auto real = CORV_TTF(TTF_FontDescent);
  return real != nullptr ? real(font) : 0;
}

int TTF_GlyphMetrics32(TTF_Font* font, Uint32 ch, int* minx, int* maxx, int* miny, int* maxy,
                       int* advance) {
  auto real = CORV_TTF(TTF_GlyphMetrics32);
  return real != nullptr ? real(font, ch, minx, maxx, miny, maxy, advance) : -1;
}

SDL_Surface* TTF_RenderGlyph32_Shaded(TTF_Font* font, Uint32 ch, SDL_Color fg, SDL_Color bg) {
  auto real = CORV_TTF(TTF_RenderGlyph32_Shaded);
  return real != nullptr ? real(font, ch, fg, bg) : nullptr;
}
