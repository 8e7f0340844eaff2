// The verbs of the device command. Each verb file registers itself with CORV_VERB; main
// dispatches on the first argument. A verb returns the process exit code and prints a
// clear message on bad input (exit 2) or a missing key, value or program (exit 1).
#pragma once

#include <string>
#include <vector>

namespace corv::device_command {

using Arguments = std::vector<std::string>;
using VerbFunction = int (*)(const Arguments& arguments);

struct VerbRegistration {
  VerbRegistration(const char* name, const char* usage, VerbFunction function);
};

int print_usage_error(const char* usage);
// Says that device.conf was not written (errno says why) and that nothing changed; returns
// the verb's exit code for it, 1.
int print_not_written(const char* verb);

}  // namespace corv::device_command

#define CORV_VERB_JOIN2(a, b) a##b
#define CORV_VERB_JOIN(a, b) CORV_VERB_JOIN2(a, b)
#define CORV_VERB(name, usage, function)                                                           \
  static const corv::device_command::VerbRegistration CORV_VERB_JOIN(verb_, __LINE__)(name, usage, \
                                                                                      function)
