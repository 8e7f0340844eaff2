// Shared libraries the device loads at run time rather than at a program's start.
#pragma once

#include <mutex>
#include <string>

namespace corv {

// Starts a thread that loads `library` (a path or a soname) with dlopen's `flags` and keeps
// it loaded, so that the caller's own dlopen later finds it mapped, relocated and started
// instead of spending that time itself. The thread touches nothing but the loader, so the
// program may end while it runs. A library that cannot be loaded is left to the later
// dlopen to report.
void preload_library(std::string library, int flags);

// A library loaded (with lazy binding) at its first use and kept loaded. Define one as
// `constinit SharedLibrary name{"soname", "event"};`: it is then trivially destroyed, so a
// call made while the program's statics are destroyed still finds it.
struct SharedLibrary {
  const char* soname;
  const char* event;  // the device log says EVENT.load and EVENT.unavailable
  std::once_flag loaded{};
  void* handle = nullptr;  // null when it cannot be loaded
  char failure[512]{};     // then why, as a sentence
};

// The library's handle, loading it at the first call (`first_use` names the function
// that asked, for the log); null when it cannot be loaded, which the log then says once.
void* library_handle(SharedLibrary& library, const char* first_use);

// The library's function `name`; null when the library or the function is missing, which
// the log then says.
void* library_symbol(SharedLibrary& library, const char* name);

// The library function that the declaration `Forwarder` (a function of the same name and
// type, defined by the caller) stands for, looked up once.
template <auto Forwarder>
auto library_function(SharedLibrary& library, const char* name) {
  static const auto function = reinterpret_cast<decltype(Forwarder)>(library_symbol(library, name));
  return function;
}

}  // namespace corv
