// Reading the device log in tests: the lines of one event and their fields, and waiting
// for something to appear.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corv::testing {

// The log lines of one event, in order.
std::vector<std::string> log_lines(const std::string& event);
// The text of a string field of a log line ("" when absent).
std::string json_field(const std::string& line, const std::string& field);
// A number field of a log line.
std::optional<int64_t> json_number(const std::string& line, const std::string& field);
// Host CLOCK_REALTIME in milliseconds.
int64_t host_now_ms();
// Polls until done() or the deadline; returns done().
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(15));

}  // namespace corv::testing
