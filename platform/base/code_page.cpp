// WideCharToMultiByte and MultiByteToWideChar for UTF-8 and code page 1251 (Cyrillic).
// Conversions are strict: a character the code page lacks, an ill-formed UTF-8 sequence or
// an unpaired surrogate fails the call instead of turning into '?', so a path that cannot
// be represented never opens some other file.
#include <unicode/ustring.h>

#include <algorithm>
#include <optional>
#include <string>

#include "base/device.h"
#include "corv/text.h"

namespace {

// Code page 1251, bytes 0x80 to 0xFF; 0 marks 0x98, which the code page leaves undefined.
constexpr char16_t kCyrillicHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    // 0xC0 to 0xFF: А to я in alphabetical order (U+0410 to U+044F).
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F};

enum class Encoding { utf8, cyrillic };

// CP_ACP is resolved through device.conf on each call, so a changed code_page setting applies from
// the next conversion. If the setting itself holds CP_ACP or any number other than the two tested
// here, the result is empty and both public functions report ERROR_INVALID_PARAMETER.
std::optional<Encoding> encoding_of(UINT code_page) {
  if (code_page == CP_ACP) code_page = corv::device_config().code_page;
  if (code_page == CP_UTF8) return Encoding::utf8;
  if (code_page == CP_WINDOWS_1251) return Encoding::cyrillic;
  return std::nullopt;
}

// Converts the whole text or nothing: the first character that has no encoding gives an empty
// optional, which the caller turns into ERROR_NO_UNICODE_TRANSLATION.
std::optional<std::string> encode(Encoding encoding, std::u16string_view wide) {
  std::string bytes;
  if (encoding == Encoding::utf8) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // A first pass with no buffer measures the text. ICU reports the needed length together with
    // U_BUFFER_OVERFLOW_ERROR, so that one error is expected here, while an unpaired surrogate
    // gives a different one and ends the conversion.
    u_strToUTF8(nullptr, 0, &length, wide.data(), static_cast<int32_t>(wide.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    bytes.resize(static_cast<size_t>(length));
    // ICU functions return at once when the status passed in is already a failure, so the overflow
    // from the measuring pass has to be cleared. The second pass has no room for a terminator; ICU
    // reports that as a warning, which U_FAILURE does not count.
    status = U_ZERO_ERROR;
    u_strToUTF8(bytes.data(), length, &length, wide.data(), static_cast<int32_t>(wide.size()),
                &status);
    if (U_FAILURE(status)) return std::nullopt;
    return bytes;
  }
  bytes.reserve(wide.size());
  for (char16_t c : wide) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
      continue;
    }
    // The position in the table is the byte minus 0x80: U+0410 is found at index 64 and becomes
    // 0x80 + 64 = 0xC0. The 0 entry for 0x98 cannot match, because a zero character has already
    // been taken by the ASCII branch. Half of a surrogate pair is not in the table, so characters
    // beyond U+FFFF fail.
    int index = 0;
    while (index < 128 && kCyrillicHighHalf[index] != c) ++index;
    if (index == 128) return std::nullopt;
    bytes += static_cast<char>(0x80 + index);
  }
  return bytes;
}

// The reverse of encode(), with the same measure, reset and convert steps for UTF-8.
std::optional<std::u16string> decode(Encoding encoding, std::string_view bytes) {
  std::u16string wide;
  if (encoding == Encoding::utf8) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    wide.resize(static_cast<size_t>(length));
    status = U_ZERO_ERROR;
    u_strFromUTF8(wide.data(), length, &length, bytes.data(), static_cast<int32_t>(bytes.size()),
                  &status);
    if (U_FAILURE(status)) return std::nullopt;
    return wide;
  }
  wide.reserve(bytes.size());
  for (char byte : bytes) {
    // Where char is signed, a byte such as 0xC0 is negative and would index before the table. As
    // an unsigned value it is 192, and 192 - 128 = 64 gives U+0410.
    auto value = static_cast<unsigned char>(byte);
    char16_t c = value < 0x80 ? char16_t(value) : kCyrillicHighHalf[value - 0x80];
    // Zero means "undefined" just in the high half. A real zero byte must pass, since it is the
    // terminator that input_length() includes for a length of -1.
    if (value >= 0x80 && c == 0) return std::nullopt;
    wide += c;
  }
  return wide;
}

// Length of the input: -1 means through the terminator, which is then converted too.
template <typename Char>
size_t input_length(const Char* text, int length) {
  if (length >= 0) return static_cast<size_t>(length);
  return std::char_traits<Char>::length(text) + 1;
}

// Copies a converted text out by the platform's rules and returns the count.
template <typename Text, typename Char>
int deliver(const Text& converted, Char* output, int size) {
  // A size of 0 asks how much room is needed and leaves output untouched, so output may be null
  // here.
  if (size == 0) return static_cast<int>(converted.size());
  // A text that exactly fills the buffer is accepted. No terminator is added: the output ends in
  // one only if the converted input did. When the text does not fit, nothing is written, not even
  // a part of it.
  if (converted.size() > static_cast<size_t>(size)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(converted.begin(), converted.end(), output);
  return static_cast<int>(converted.size());
}

}  // namespace

// Callers usually call twice, first with byte_size 0 to learn the size. For the one letter U+0410
// with a length of -1, that answer is 3 in UTF-8 (two bytes and the terminator) and 2 in code page
// 1251.
int WideCharToMultiByte(UINT code_page, DWORD /*flags*/, LPCWSTR wide, int wide_length, LPSTR bytes,
                        int byte_size, LPCSTR default_char, BOOL* used_default) {
  std::optional<Encoding> encoding = encoding_of(code_page);
  // default_char and used_default are refused because both concern replacement characters, which
  // strict conversion does not produce. A return of 0 means failure: empty input is rejected here,
  // so a successful conversion yields at least one unit.
  if (!encoding || wide == nullptr || wide_length == 0 || wide_length < -1 || byte_size < 0 ||
      (byte_size > 0 && bytes == nullptr) || default_char != nullptr || used_default != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<std::string> converted =
      encode(*encoding, std::u16string_view(wide, input_length(wide, wide_length)));
  if (!converted) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return deliver(*converted, bytes, byte_size);
}

// Counts are in bytes for the input and in char16_t units for the output, so a four-byte UTF-8
// character needs two units of wide_size.
int MultiByteToWideChar(UINT code_page, DWORD /*flags*/, LPCSTR bytes, int byte_length, LPWSTR wide,
                        int wide_size) {
  std::optional<Encoding> encoding = encoding_of(code_page);
  if (!encoding || bytes == nullptr || byte_length == 0 || byte_length < -1 || wide_size < 0 ||
      (wide_size > 0 && wide == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<std::u16string> converted =
      decode(*encoding, std::string_view(bytes, input_length(bytes, byte_length)));
  if (!converted) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return deliver(*converted, wide, wide_size);
}
