/*
 * Picks the lines of one event out of the device log by text search, reads single fields from
 * them, and polls for conditions that another process may bring about. Each call opens the log
 * anew, so it sees what was written since.
 */
#include "support/device_log_reader.h"

#include <time.h>

#include <fstream>
#include <thread>

#include "base/device_log.h"

namespace corv::testing {

std::vector<std::string> log_lines(const std::string& event) {
  std::vector<std::string> lines;
  std::ifstream in(log_file_path());
  std::string line;
  std::string marker = "\"ev\":\"" + event + "\"";
  while (std::getline(in, line)) {
    if (line.find(marker) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::string json_field(const std::string& line, const std::string& field) {
  std::string marker = "\"" + field + "\":\"";
  size_t at = line.find(marker);
  if (at == std::string::npos) return {};
  std::string value;
  for (size_t index = at + marker.size(); index < line.size(); ++index) {
    char c = line[index];
    if (c == '"') break;
    // The character after a backslash is taken as it stands, so an escaped quote does not end the
    // value.
    if (c == '\\' && index + 1 < line.size()) c = line[++index];
    value += c;
  }
  return value;
}

std::optional<int64_t> json_number(const std::string& line, const std::string& field) {
  std::string marker = "\"" + field + "\":";
  size_t at = line.find(marker);
  if (at == std::string::npos) return std::nullopt;
  try {
    // Parsing stops at the first character that is not a digit, so 42 followed by a comma gives
    // 42. Text or a number out of range throws and becomes nullopt.
    return std::stoll(line.substr(at + marker.size()));
  } catch (...) {
    return std::nullopt;
  }
}

int64_t host_now_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // The steady clock keeps changes of the host's time from moving the deadline.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace corv::testing
