// Shared libraries the device loads at run time rather than at a program's start.
#pragma once

#include <string>

namespace corv {

// Starts a thread that loads `library` (a path or a soname) with dlopen's `flags` and keeps
// it loaded, so that the caller's own dlopen later finds it mapped, relocated and started
// instead of spending that time itself. The thread touches nothing but the loader, so the
// program may end while it runs. A library that cannot be loaded is left to the later
// dlopen to report.
void preload_library(std::string library, int flags);

// The function `name` of the library `soname`, which is loaded (with lazy binding) at the
// first such question and stays loaded; null when the library or the function is missing,
// which the device log then says once.
void* library_symbol(const char* soname, const char* name);

// The library function that the declaration `Forwarder` (a function of the same name and
// type, defined by the caller) stands for, looked up once.
template <auto Forwarder>
auto library_function(const char* soname, const char* name) {
  static const auto function = reinterpret_cast<decltype(Forwarder)>(library_symbol(soname, name));
  return function;
}

}  // namespace corv
