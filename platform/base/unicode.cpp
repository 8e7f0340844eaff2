/*
 * Converts between UTF-16 and UTF-8 in plain loops and folds case through ICU. Neither converter
 * fails: each malformed piece becomes U+FFFD and reading resumes after it, so just well-formed
 * text survives a round trip unchanged. fold_case_utf8 chains all three steps, and so also
 * replaces malformed bytes.
 */
#include "base/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace corv {

std::string to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    char32_t c = 0xFFFD;
    size_t extra = 0;
    // The smallest value that needs this many bytes; it rejects overlong forms such as C0 80,
    // which decodes to 0, below 0x80.
    char32_t minimum = 0;
    if (byte < 0x80) {
      c = byte;
    } else if ((byte & 0xE0) == 0xC0) {
      c = byte & 0x1F, extra = 1, minimum = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
      c = byte & 0x0F, extra = 2, minimum = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
      c = byte & 0x07, extra = 3, minimum = 0x10000;
    } else {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    bool valid = true;
    for (size_t k = 1; valid && k <= extra; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        valid = false;
      } else {
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      }
    }
    if (!valid || (extra > 0 && c < minimum) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += u'\uFFFD';
      // Skips one byte, not the whole sequence, so a good character right after a cut one is kept:
      // E2 82 41 gives U+FFFD twice, then 'A'.
      ++i;
      continue;
    }
    i += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::u16string fold_case(std::u16string_view text) {
  if (text.empty()) return {};
  // Folding can lengthen text ("ß" becomes "ss"), by at most three units for one; the extra unit
  // leaves room for ICU's terminator.
  std::u16string out(text.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(out.data()),
                                 static_cast<int32_t>(out.size()),
                                 reinterpret_cast<const UChar*>(text.data()),
                                 static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
  // On an ICU error the text comes back unfolded, so it then matches by exact case.
  if (U_FAILURE(status)) return std::u16string(text);
  out.resize(static_cast<size_t>(length));
  return out;
}

std::string fold_case_utf8(std::string_view text) { return to_utf8(fold_case(to_utf16(text))); }

size_t text_length(const char16_t* text) {
  if (text == nullptr) return 0;
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace corv
