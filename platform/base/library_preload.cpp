#include "base/library_preload.h"

#include <dlfcn.h>

#include <system_error>
#include <thread>
#include <utility>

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

}  // namespace corv
