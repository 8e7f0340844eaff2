// corv log: prints the device's log, one JSON object per line.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "base/device_log.h"
#include "tools/device_command/verbs.h"

namespace corv::device_command {
namespace {

int print_log(const Arguments& arguments) {
  if (!arguments.empty()) return print_usage_error("log");
  std::ifstream log(log_file_path(), std::ios::binary);
  if (!log) return 0;  // nothing has been logged yet
  std::cout << log.rdbuf();
  std::cout.flush();
  return 0;
}

}  // namespace

CORV_VERB("log", "log", print_log);

}  // namespace corv::device_command
