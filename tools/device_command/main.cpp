// corv-device: drives a device as a user or a test would. The device is $CORV_DEVICE
// (./corv --device DIR sets it) or the default one.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "base/device_log.h"
#include "base/device_trust.h"
#include "tools/device_command/verbs.h"

namespace corv::device_command {
namespace {

struct Verb {
  const char* usage;
  VerbFunction function;
};

// The table is created on first use, so a VerbRegistration constructed during static
// initialization in another source file finds it ready, whatever order the files are initialized
// in.
std::map<std::string, Verb>& verbs() {
  static std::map<std::string, Verb> table;
  return table;
}

}  // namespace

VerbRegistration::VerbRegistration(const char* name, const char* usage, VerbFunction function) {
  // The usage pointer is stored without copying its text, so it must stay valid until the program
  // ends. A second registration under the same name replaces the first.
  verbs()[name] = Verb{usage, function};
}

int print_usage_error(const char* usage) {
  std::fprintf(stderr, "usage: corv %s\n", usage);
  return 2;
}

// Reads errno, so call it straight after the failed write, before another call can change the
// value.
int print_not_written(const char* verb) {
  std::fprintf(stderr, "corv %s: device.conf could not be written (%s); nothing was changed\n",
               verb, std::strerror(errno));
  return 1;
}

}  // namespace corv::device_command

int main(int argc, char** argv) {
  using namespace corv::device_command;
  corv::set_log_program_name("corv");
  std::string verb = argc > 1 ? argv[1] : "help";
  if (verb == "help" || verb == "--help") {
    std::printf("Device verbs:\n");
    for (const auto& [name, entry] : verbs()) std::printf("  %s\n", entry.usage);
    return 0;
  }
  auto found = verbs().find(verb);
  if (found == verbs().end()) {
    std::fprintf(stderr, "corv: unknown verb '%s' (corv help lists them)\n", verb.c_str());
    return 2;
  }
  // Help and unknown verbs have returned by now, so this check runs only when a verb is about to
  // work on the device.
  corv::refuse_untrusted_device_folder("corv");
  // A missing verb was turned into help above, so argc is at least 2 here and the range is valid,
  // though it may be empty.
  Arguments arguments(argv + 2, argv + argc);
  return found->second.function(arguments);
}
