// UTF-16 text calls: lengths, copies, comparisons and number parsing.
#include "corv/text.h"

#include <cerrno>
#include <cstdint>
#include <limits>

#include "base/unicode.h"

namespace {

// A null pointer reads as the empty text, as the platform's string calls tolerate it.
LPCWSTR or_empty(LPCWSTR text) { return text == nullptr ? u"" : text; }

int compare_units(std::u16string_view a, std::u16string_view b) {
  int result = a.compare(b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool is_white_space(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The value of c as a digit, or 36 when it is none.
int digit_value(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 36;
}

}  // namespace

int lstrlenW(LPCWSTR text) { return static_cast<int>(corv::text_length(text)); }

LPWSTR lstrcpyW(LPWSTR destination, LPCWSTR source) {
  if (destination == nullptr) return nullptr;
  source = or_empty(source);
  LPWSTR out = destination;
  while ((*out++ = *source++) != 0) {
  }
  return destination;
}

LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int capacity) {
  if (destination == nullptr || capacity <= 0) return destination;
  source = or_empty(source);
  int i = 0;
  for (; i < capacity - 1 && source[i] != 0; ++i) destination[i] = source[i];
  destination[i] = 0;
  return destination;
}

LPWSTR lstrcatW(LPWSTR destination, LPCWSTR source) {
  if (destination == nullptr) return nullptr;
  lstrcpyW(destination + lstrlenW(destination), source);
  return destination;
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) { return compare_units(or_empty(a), or_empty(b)); }

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  return compare_units(corv::fold_case(or_empty(a)), corv::fold_case(or_empty(b)));
}

int wcsncmp(LPCWSTR a, LPCWSTR b, int count) {
  a = or_empty(a);
  b = or_empty(b);
  for (int i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a[i] == 0) break;
  }
  return 0;
}

long wcstol(const WCHAR* text, WCHAR** end, int base) {
  const WCHAR* start = text;
  auto finish = [&](const WCHAR* stop, long value) {
    if (end != nullptr) *end = const_cast<WCHAR*>(stop);
    return value;
  };
  if (text == nullptr) return 0;
  if (base < 0 || base == 1 || base > 36) {
    errno = EINVAL;
    return finish(start, 0);
  }
  while (is_white_space(*text)) ++text;
  bool negative = false;
  if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
  // "0x" is a prefix only when a hex digit follows: "0xg" reads as 0, stopping at 'x'.
  bool hex_prefix =
      text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && digit_value(text[2]) < 16;
  if (base == 0) base = hex_prefix ? 16 : (text[0] == u'0' ? 8 : 10);
  if (base == 16 && hex_prefix) text += 2;

  // The platform's long is 32 bits: clamp to its range, not to the host's 64-bit long.
  constexpr int64_t kMaximum = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMinimum = std::numeric_limits<int32_t>::min();
  int64_t magnitude = 0;
  bool overflow = false;
  const WCHAR* digits = text;
  for (; digit_value(*text) < base; ++text) {
    magnitude = magnitude * base + digit_value(*text);
    if (magnitude > -kMinimum) {
      overflow = true;
      magnitude = -kMinimum;  // keeps the sum bounded while the rest of the digits go by
    }
  }
  if (text == digits) return finish(start, 0);
  int64_t value = negative ? -magnitude : magnitude;
  if (overflow || value > kMaximum || value < kMinimum) {
    errno = ERANGE;
    value = negative ? kMinimum : kMaximum;
  }
  return finish(text, static_cast<long>(value));
}
