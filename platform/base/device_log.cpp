#include "base/device_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "base/atomic_file.h"
#include "base/device.h"
#include "base/unicode.h"
#include "corv/datetime.h"

namespace corv {
namespace {

// The log is kept to about this size; past it the older half is dropped.
constexpr off_t kLogLimitBytes = 1024 * 1024;

std::mutex& program_name_mutex() {
  static std::mutex& mutex = *new std::mutex;  // never destroyed: threads log at exit
  return mutex;
}

std::string& program_name() {
  static std::string& name = *new std::string;  // never destroyed, as above
  return name;
}

std::string local_time_text() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

void trim_log(const std::string& path) {
  int lock = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (lock < 0) return;
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock);
    return;  // someone else is trimming it
  }
  struct stat info {};
  // The size is measured again under the lock, since another process may have trimmed the file
  // after write() saw it too big.
  if (::fstat(lock, &info) == 0 && info.st_size > kLogLimitBytes) {
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cutting after the first newline past the middle keeps whole lines: with 1048600 bytes the
    // search starts at byte 524300. Without a newline there the log is left alone.
    size_t cut = content.find('\n', content.size() / 2);
    if (cut != std::string::npos) {
      std::string kept = content.substr(cut + 1);
      // On a full disk the log stays as it is rather than being cut to nothing.
      replace_file_atomically(path, kept);
    }
  }
  ::close(lock);
}

}  // namespace

std::string json_quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

void set_log_program_name(std::string_view name) {
  std::lock_guard lock(program_name_mutex());
  program_name() = std::string(name);
}

std::string log_program_name() {
  std::lock_guard lock(program_name_mutex());
  // The default is worked out at the first call and kept, unless a name was set before.
  // "clock.exe" gives "clock"; a name that is only ".exe" stays whole.
  if (program_name().empty()) {
    std::string name = program_invocation_short_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) {
      name.resize(name.size() - 4);
    }
    program_name() = name;
  }
  return program_name();
}

std::string log_file_path() {
  if (const char* trace = std::getenv("CORV_TRACE"); trace != nullptr && *trace != 0) {
    return trace;
  }
  return (device_folder() / "log.jsonl").string();
}

LogLine::LogLine(std::string_view event) {
  // The object is left without its closing brace so that add() can go on appending; write()
  // supplies it.
  line_ = "{\"t\":" + json_quote(local_time_text()) + ",\"pid\":" + std::to_string(::getpid()) +
          ",\"prog\":" + json_quote(log_program_name()) + ",\"ev\":" + json_quote(event);
}

LogLine& LogLine::add(std::string_view field, std::string_view text) {
  line_ += "," + json_quote(field) + ":" + json_quote(text);
  return *this;
}

LogLine& LogLine::add(std::string_view field, std::u16string_view text) {
  // The temporary UTF-8 string lives until the whole return expression is done, so the view into
  // it stays valid during the inner add().
  return add(field, std::string_view(to_utf8(text)));
}

LogLine& LogLine::add(std::string_view field, const char16_t* text) {
  return add(field, std::u16string_view(text == nullptr ? u"" : text));
}

LogLine& LogLine::add(std::string_view field, int64_t number) {
  line_ += "," + json_quote(field) + ":" + std::to_string(number);
  return *this;
}

LogLine& LogLine::add(std::string_view field, bool flag) {
  line_ += "," + json_quote(field) + ":" + (flag ? "true" : "false");
  return *this;
}

void LogLine::write() {
  std::string path = log_file_path();
  std::string text = line_ + "}\n";
  // The device's own log is never written through a link; a CORV_TRACE file (/dev/stderr,
  // say) may be one.
  int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  if (std::getenv("CORV_TRACE") == nullptr) flags |= O_NOFOLLOW;
  int file = ::open(path.c_str(), flags, 0600);
  // The usual cause is a device folder that does not exist yet, so it is made and the open tried
  // once more.
  if (file < 0 && std::getenv("CORV_TRACE") == nullptr) {
    ensure_device_folder();
    file = ::open(path.c_str(), flags, 0600);
  }
  // A line that cannot be logged is dropped silently; callers get no error.
  if (file < 0) return;
  ssize_t written = ::write(file, text.data(), text.size());
  (void)written;
  struct stat info {};
  bool too_big = ::fstat(file, &info) == 0 && info.st_size > kLogLimitBytes;
  ::close(file);
  if (too_big) trim_log(path);
}

}  // namespace corv
