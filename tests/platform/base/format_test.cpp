/*
 * Pins what wsprintfW and wnsprintfW write and return, against literal UTF-16 text. Most cases run
 * through a helper that formats into a local buffer, checks the returned count against the text's
 * length and passes the text back for comparison. The cases about capacity call the functions
 * directly, since they also look at the terminator or at the characters past it.
 */
#include <gtest/gtest.h>

#include <string>

#include "corv/text.h"

namespace {

std::u16string format(LPCWSTR picture, auto... arguments) {
  WCHAR buffer[1024];
  int written = wsprintfW(buffer, picture, arguments...);
  EXPECT_EQ(written, lstrlenW(buffer));
  return buffer;
}

TEST(Wsprintf, Directives) {
  EXPECT_EQ(format(u"/ID:%d", 2), u"/ID:2");
  EXPECT_EQ(format(u"%i|%d", -5, 0), u"-5|0");
  EXPECT_EQ(format(u"%u", 4294967295u), u"4294967295");
  EXPECT_EQ(format(u"%x %X", 0xbeefu, 0xbeefu), u"beef BEEF");
  EXPECT_EQ(format(u"%x", -1), u"ffffffff");
  // Read as signed, 4000000000 would come out as -294967296, so this tells %lu from %ld.
  EXPECT_EQ(format(u"%ld %lu", LONG{-2147483647 - 1}, DWORD{4000000000u}),
            u"-2147483648 4000000000");
  EXPECT_EQ(format(u"%c%c", WCHAR{u'Ж'}, WCHAR{u'!'}), u"Ж!");
  EXPECT_EQ(format(u"%s\\Corvane\\%s", u"\\Application Data", u"Corvmgr.exe"),
            u"\\Application Data\\Corvane\\Corvmgr.exe");
  EXPECT_EQ(format(u"%s (%s %s)", u"Будильник", u"7:30", u"пн"), u"Будильник (7:30 пн)");
  EXPECT_EQ(format(u"[%s]", static_cast<LPCWSTR>(nullptr)), u"[(null)]");
  EXPECT_EQ(format(u"%hs|%S", "narrow", "also"), u"narrow|also");
  EXPECT_EQ(format(u"%02d:%02d", 1, 5), u"01:05");
  EXPECT_EQ(format(u"100%%"), u"100%");
}

TEST(Wsprintf, WidthAndFlags) {
  struct Case {
    std::u16string picture;
    int value;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"%02d", 5, u"05"},          {u"%02d", 59, u"59"},         {u"@%03d", 7, u"@007"},
      {u"@%03d", 999, u"@999"},     {u"@%03d", 1234, u"@1234"},    // width never cuts
      {u"[%5d]", -42, u"[  -42]"},  {u"[%05d]", -42, u"[-0042]"},  // zeros go after the sign
      {u"[%-5d]", 42, u"[42   ]"},  {u"[%-05d]", 42, u"[42   ]"},  // '-' wins over '0'
      {u"[%04X]", 0xAB, u"[00AB]"}, {u"[%.3d]", 5, u"[005]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture.begin(), c.picture.end()));
    EXPECT_EQ(format(c.picture.c_str(), c.value), c.expected);
  }
  EXPECT_EQ(format(u"[%6s|%-6s]", u"ab", u"cd"), u"[    ab|cd    ]");
}

// No arguments are passed, so neither directive may fetch one.
TEST(Wsprintf, UnknownOrCutOffDirectivesAreCopied) { EXPECT_EQ(format(u"%q and %"), u"%q and %"); }

TEST(Wnsprintf, CutsShortAndAlwaysTerminates) {
  WCHAR buffer[8];
  for (WCHAR& c : buffer) c = u'#';
  // Capacity 6 includes the terminator: five of the eight characters of "Alarm 10" fit, and the
  // result counts those five, not the length wanted.
  int written = wnsprintfW(buffer, 6, u"Alarm %d", 10);
  EXPECT_EQ(written, 5);
  EXPECT_EQ(std::u16string(buffer), u"Alarm");
  EXPECT_EQ(buffer[6], u'#');  // nothing beyond the capacity

  EXPECT_EQ(wnsprintfW(buffer, 1, u"x"), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(wnsprintfW(buffer, 8, u"%s", u"ok"), 2);
}

TEST(Wsprintf, StopsAtThePlatformBufferSize) {
  // 2000 characters exceed the limit of 1023 plus terminator; the array has 1100 places, so the
  // stop comes from the function and not from the array's size.
  std::u16string long_text(2000, u'a');
  WCHAR buffer[1100];
  EXPECT_EQ(wsprintfW(buffer, u"%s", long_text.c_str()), 1023);
  EXPECT_EQ(buffer[1023], 0);
}

}  // namespace
