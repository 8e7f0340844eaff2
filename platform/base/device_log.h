// The device log: one JSON object per line for each observable event, appended to
// log.jsonl in the device folder (or the file CORV_TRACE names), so that tests and
// people can follow an alarm across processes. Every line carries t (device local time),
// pid, prog and ev.
//
//   LogLine("notify.set").add("handle", 7).add("app", path).write();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corv {

class LogLine {
 public:
  explicit LogLine(std::string_view event);
  LogLine& add(std::string_view field, std::string_view text);
  LogLine& add(std::string_view field, std::u16string_view text);
  LogLine& add(std::string_view field, const char* text) {
    return add(field, std::string_view(text == nullptr ? "" : text));
  }
  LogLine& add(std::string_view field, const char16_t* text);
  LogLine& add(std::string_view field, int64_t number);
  LogLine& add(std::string_view field, int number) { return add(field, int64_t{number}); }
  LogLine& add(std::string_view field, unsigned number) { return add(field, int64_t{number}); }
  LogLine& add(std::string_view field, long long number) { return add(field, int64_t(number)); }
  LogLine& add(std::string_view field, unsigned long number) { return add(field, int64_t(number)); }
  LogLine& add(std::string_view field, bool flag);
  // Appends the line with one write, so lines of several processes never interleave.
  void write();

 private:
  std::string line_;
};

// The program name used in "prog"; defaults to the host executable's name without ".exe".
void set_log_program_name(std::string_view name);
std::string log_program_name();
std::string log_file_path();
std::string json_quote(std::string_view text);

}  // namespace corv
