#include "base/shared_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "base/device_log.h"

namespace corv {

void preload_library(std::string library, int flags) {
  try {
    // The handle is never closed: keeping the library loaded is the point.
    std::thread([library = std::move(library), flags] { (void)::dlopen(library.c_str(), flags); })
        .detach();
  } catch (const std::system_error&) {
    // No thread to spare: the first use loads it, as without a preload.
  }
}

void* library_handle(SharedLibrary& library, const char* first_use) {
  std::call_once(library.loaded, [&library, first_use] {
    // Lazy binding: a program binds only the functions it calls.
    library.handle = ::dlopen(library.soname, RTLD_LAZY | RTLD_LOCAL);
    if (library.handle != nullptr) {
      LogLine(std::string(library.event) + ".load")
          .add("library", library.soname)
          .add("first", first_use)
          .write();
      return;
    }
    const char* reason = ::dlerror();
    std::snprintf(library.failure, sizeof library.failure, "%s cannot be loaded: %s",
                  library.soname, reason != nullptr ? reason : "unknown reason");
    LogLine(std::string(library.event) + ".unavailable")
        .add("library", library.soname)
        .add("reason", reason)
        .write();
  });
  return library.handle;
}

void* library_symbol(SharedLibrary& library, const char* name) {
  void* handle = library_handle(library, name);
  if (handle == nullptr) return nullptr;
  void* symbol = ::dlsym(handle, name);
  if (symbol == nullptr) {
    LogLine(std::string(library.event) + ".unavailable")
        .add("library", library.soname)
        .add("missing", name)
        .write();
  }
  return symbol;
}

}  // namespace corv
