#include "base/shared_library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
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

void* library_symbol(const char* soname, const char* name) {
  static std::mutex mutex;
  // Never destroyed, so that a call made while the program's statics are destroyed still
  // finds it.
  static auto* handles = new std::map<std::string, void*>();
  void* handle = nullptr;
  {
    std::lock_guard lock(mutex);
    auto [found, first] = handles->try_emplace(soname, nullptr);
    if (first) {
      found->second = ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
      if (found->second == nullptr) {
        const char* reason = ::dlerror();
        LogLine("library.unavailable").add("library", soname).add("reason", reason).write();
      }
    }
    handle = found->second;
  }
  if (handle == nullptr) return nullptr;
  void* symbol = ::dlsym(handle, name);
  if (symbol == nullptr) {
    LogLine("library.unavailable").add("library", soname).add("missing", name).write();
  }
  return symbol;
}

}  // namespace corv
