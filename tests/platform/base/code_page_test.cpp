/*
 * Checks conversion between UTF-16 and the device's byte encodings, UTF-8 and Windows-1251,
 * through the two Win32 calls. Two helpers measure and then convert a whole string, and the table
 * tests run them in both directions. The other tests call the functions directly to pin down
 * return values, error codes and buffer contents at the edges. Finally the Cyrillic table is
 * compared with ICU as an independent source.
 */
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <string>

#include "corv/text.h"
#include "support/test_device.h"

namespace {

// Asks for the size with an empty buffer, then converts into exactly that much and expects the
// same count. A size of 0 means failure and returns a marker that no expected text equals.
std::string to_bytes(UINT code_page, const std::u16string& text) {
  int size = WideCharToMultiByte(code_page, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size == 0) return "<failed>";
  std::string bytes(static_cast<size_t>(size), '\0');
  EXPECT_EQ(
      WideCharToMultiByte(code_page, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr),
      size);
  EXPECT_EQ(bytes.back(), '\0');  // -1 converts the terminator and counts it
  bytes.pop_back();
  return bytes;
}

// The same two steps the other way, with sizes counted in UTF-16 units: U+1F514 takes two of them,
// from four bytes of UTF-8.
std::u16string to_wide(UINT code_page, const std::string& bytes) {
  int size = MultiByteToWideChar(code_page, 0, bytes.c_str(), -1, nullptr, 0);
  if (size == 0) return u"<failed>";
  std::u16string wide(static_cast<size_t>(size), u'\0');
  EXPECT_EQ(MultiByteToWideChar(code_page, 0, bytes.c_str(), -1, wide.data(), size), size);
  wide.pop_back();
  return wide;
}

TEST(CodePage, RoundTrips) {
  struct Case {
    UINT code_page;
    std::u16string wide;
    std::string bytes;
  };
  // The euro sign shows the difference between the encodings: three bytes, E2 82 AC, in UTF-8 and
  // the single byte 88 in 1251.
  const Case cases[] = {
      {CP_UTF8, u"\\My Documents\\a.mp3", "\\My Documents\\a.mp3"},
      {CP_UTF8, u"Сигнал €", "\xD0\xA1\xD0\xB8\xD0\xB3\xD0\xBD\xD0\xB0\xD0\xBB \xE2\x82\xAC"},
      {CP_UTF8, u"\U0001F514", "\xF0\x9F\x94\x94"},  // a surrogate pair
      {CP_WINDOWS_1251, u"Сигнал", "\xD1\xE8\xE3\xED\xE0\xEB"},
      {CP_WINDOWS_1251, u"Ёё №€", "\xA8\xB8 \xB9\x88"},
      {CP_WINDOWS_1251, u"АЯая", "\xC0\xDF\xE0\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(to_bytes(c.code_page, c.wide), c.bytes);
    EXPECT_EQ(to_wide(c.code_page, c.bytes), c.wide);
  }
}

TEST(CodePage, UnrepresentableOrInvalidTextFails) {
  struct Case {
    UINT code_page;
    std::u16string wide;
  };
  const Case wide_cases[] = {
      {CP_WINDOWS_1251, u"中"},
      {CP_WINDOWS_1251, u"é"},
      {CP_UTF8, std::u16string(1, char16_t(0xD800)) + u"x"},  // unpaired surrogate
  };
  for (const Case& c : wide_cases) {
    char bytes[16] = "untouched";
    // Cleared first, so an error left by an earlier call cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(c.code_page, 0, c.wide.c_str(), -1, bytes, 16, nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    // Measuring has to fail too; otherwise a caller would allocate a buffer for a conversion that
    // cannot succeed.
    EXPECT_EQ(WideCharToMultiByte(c.code_page, 0, c.wide.c_str(), -1, nullptr, 0, nullptr, nullptr),
              0);
  }
  // A lead byte with nothing after it, an overlong form of the slash, an encoded surrogate, and a
  // byte that UTF-8 never uses.
  const std::string invalid_utf8[] = {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\xFF"};
  for (const std::string& bytes : invalid_utf8) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, bytes.c_str(), -1, nullptr, 0), 0) << bytes;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
  }
  // 0x98 is the one byte code page 1251 leaves undefined.
  EXPECT_EQ(MultiByteToWideChar(CP_WINDOWS_1251, 0, "\x98", 1, nullptr, 0), 0);
}

TEST(CodePage, LengthsAndBufferSizes) {
  // An explicit length converts exactly that much, with no terminator added.
  char bytes[8] = {};
  // Length 1 takes the Cyrillic letter and stops before the x, giving two bytes. The zeroed buffer
  // supplies the terminator that the next check relies on.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Жx", 1, bytes, 8, nullptr, nullptr), 2);
  EXPECT_EQ(std::string(bytes), "\xD0\x96");
  WCHAR wide[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, wide, 4), 2);
  // The third unit still holds its filler, which shows that no terminator was written.
  EXPECT_EQ(wide[2], u'#');

  // Too small a buffer fails and writes nothing.
  char small[3] = {'#', '#', '#'};
  SetLastError(0);
  // Two bytes for the letter, one for x and one for the terminator make 4, one more than fits.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Жx", -1, small, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[0], '#');
  // A size of 0 turns the call into a question about the length, even with a real buffer pointer.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Жx", -1, small, 0, nullptr, nullptr), 4);

  SetLastError(0);
  // A source length of 0 is an error, unlike -1, which means up to the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 4), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MultiByteToWideChar(437, 0, "abc", -1, wide, 4), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// CP_ACP means UTF-8 until the device says otherwise, and a changed setting takes effect on the
// next conversion.
TEST(CodePage, DefaultCodePageIsTheDevices) {
  corv::testing::TestDevice device;
  EXPECT_EQ(to_bytes(CP_ACP, u"Я"), "\xD0\xAF");
  device.set_property("code_page", "1251");
  EXPECT_EQ(to_bytes(CP_ACP, u"Я"), "\xDF");
  EXPECT_EQ(to_wide(CP_ACP, "\xDF"), u"Я");
}

// Our table against ICU's converter for every byte.
TEST(CodePage, CyrillicTableAgreesWithIcu) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-1251", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == 0x98) continue;  // ICU passes it through as U+0098; we refuse it
    char in = static_cast<char>(byte);
    UChar expected[4] = {};
    // Reset on each pass, because ICU functions do nothing when handed a status that already holds
    // a failure.
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter, expected, 4, &in, 1, &status);
    WCHAR ours[2] = {};
    // EXPECT rather than ASSERT: one wrong byte does not hide the others, and the converter is
    // still closed below.
    EXPECT_EQ(MultiByteToWideChar(CP_WINDOWS_1251, 0, &in, 1, ours, 2), 1) << byte;
    EXPECT_EQ(ours[0], expected[0]) << "byte " << byte;
  }
  ucnv_close(converter);
}

}  // namespace
