// Loading a shared library in the background, ahead of its first use.
#pragma once

#include <string>

namespace corv {

// Starts a thread that loads `library` (a path or a soname) with dlopen's `flags` and keeps
// it loaded, so that the caller's own dlopen later finds it mapped, relocated and started
// instead of spending that time itself. The thread touches nothing but the loader, so the
// program may end while it runs. A library that cannot be loaded is left to the later
// dlopen to report.
void preload_library(std::string library, int flags);

}  // namespace corv
