// wsprintfW and wnsprintfW: the platform's small printf for UTF-16 text.
//
// Directives: %[flags][width][.precision][size]type with flags '-' (left-align) and '0'
// (pad numbers with zeros), size 'l' or 'h' and types s S c d i u x X. The platform's long
// is 32 bits and the programs pass LONG and DWORD, so %ld and %lu read 32-bit arguments.
// A directive we do not know is copied to the output as it stands.
#include <cstdarg>
#include <cstdint>
#include <string>

#include "base/unicode.h"
#include "corv/text.h"

namespace {

// wsprintfW writes into a buffer the platform takes to be this long, terminator included.
constexpr int kWsprintfCapacity = 1024;

// Appends to a caller's buffer and stops, terminated, when it is full.
class Output {
 public:
  Output(LPWSTR buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}
  void put(WCHAR c) {
    if (length_ + 1 < capacity_) buffer_[length_++] = c;
  }
  void put(std::u16string_view text) {
    for (WCHAR c : text) put(c);
  }
  void pad(WCHAR c, int count) {
    for (int i = 0; i < count; ++i) put(c);
  }
  int finish() {
    buffer_[length_] = 0;
    return length_;
  }

 private:
  LPWSTR buffer_;
  int capacity_;
  int length_ = 0;
};

struct Directive {
  bool left_align = false;
  bool zero_pad = false;
  int width = 0;
  int precision = -1;  // -1: none given
};

void put_padded(Output& out, const Directive& directive, std::u16string_view sign,
                std::u16string_view body, bool number) {
  int length = static_cast<int>(sign.size() + body.size());
  int padding = directive.width > length ? directive.width - length : 0;
  if (directive.left_align) {
    out.put(sign);
    out.put(body);
    out.pad(u' ', padding);
  } else if (directive.zero_pad && number && directive.precision < 0) {
    // Zeros go between the sign and the digits: "%05d" of -42 is "-0042".
    out.put(sign);
    out.pad(u'0', padding);
    out.put(body);
  } else {
    out.pad(u' ', padding);
    out.put(sign);
    out.put(body);
  }
}

std::u16string digits_of(uint32_t value, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  WCHAR text[32];
  size_t start = sizeof text / sizeof text[0];
  do {
    text[--start] = static_cast<WCHAR>(digits[value % base]);
    value /= base;
  } while (value != 0);
  return std::u16string(text + start, text + sizeof text / sizeof text[0]);
}

void put_number(Output& out, const Directive& directive, WCHAR type, va_list& args) {
  std::u16string_view sign;
  std::u16string body;
  if (type == u'd' || type == u'i') {
    int32_t value = va_arg(args, int32_t);
    if (value < 0) sign = u"-";
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : uint32_t(value);
    body = digits_of(magnitude, 10, false);
  } else {
    uint32_t value = va_arg(args, uint32_t);
    body = type == u'u' ? digits_of(value, 10, false) : digits_of(value, 16, type == u'X');
  }
  // A precision is the least number of digits.
  if (directive.precision > static_cast<int>(body.size())) {
    body.insert(0, static_cast<size_t>(directive.precision) - body.size(), u'0');
  }
  put_padded(out, directive, sign, body, true);
}

int format_into(LPWSTR buffer, int capacity, LPCWSTR format, va_list& args) {
  if (buffer == nullptr || capacity <= 0) return 0;
  Output out(buffer, capacity);
  if (format == nullptr) return out.finish();
  for (LPCWSTR p = format; *p != 0; ++p) {
    if (*p != u'%') {
      out.put(*p);
      continue;
    }
    LPCWSTR start = p++;
    Directive directive;
    for (;; ++p) {
      if (*p == u'-') {
        directive.left_align = true;
      } else if (*p == u'0') {
        directive.zero_pad = true;
      } else {
        break;
      }
    }
    for (; *p >= u'0' && *p <= u'9'; ++p) directive.width = directive.width * 10 + (*p - u'0');
    if (*p == u'.') {
      directive.precision = 0;
      for (++p; *p >= u'0' && *p <= u'9'; ++p) {
        directive.precision = directive.precision * 10 + (*p - u'0');
      }
    }
    bool narrow = *p == u'h';
    if (*p == u'l' || *p == u'h') ++p;
    switch (*p) {
      case u'%':
        out.put(u'%');
        break;
      case u'c':
        put_padded(out, directive, u"", std::u16string(1, static_cast<WCHAR>(va_arg(args, int))),
                   false);
        break;
      case u'S':
        narrow = true;
        [[fallthrough]];
      case u's': {
        // %hs and %S take a narrow (UTF-8) text, %s and %ls a UTF-16 one.
        std::u16string converted;
        std::u16string_view view;
        if (narrow) {
          LPCSTR text = va_arg(args, LPCSTR);
          converted = text == nullptr ? u"(null)" : corv::to_utf16(text);
          view = converted;
        } else {
          LPCWSTR text = va_arg(args, LPCWSTR);
          view = text == nullptr ? u"(null)" : text;
        }
        if (directive.precision >= 0 && view.size() > static_cast<size_t>(directive.precision)) {
          view = view.substr(0, static_cast<size_t>(directive.precision));
        }
        put_padded(out, directive, u"", view, false);
        break;
      }
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
        put_number(out, directive, *p, args);
        break;
      default:
        // Unknown or cut-off directive: copy it and go on after it.
        if (*p == 0) --p;
        out.put(std::u16string_view(start, static_cast<size_t>(p - start + 1)));
        break;
    }
  }
  return out.finish();
}

}  // namespace

int wsprintfW(LPWSTR output, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int written = format_into(output, kWsprintfCapacity, format, args);
  va_end(args);
  return written;
}

int wnsprintfW(LPWSTR output, int capacity, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int written = format_into(output, capacity, format, args);
  va_end(args);
  return written;
}
