/*
 * Covers the plain string calls, wcstol and the last-error value. Comparisons and number parsing
 * run from tables whose rows give the input and the exact result, while copying is checked through
 * the buffer contents and the returned pointer. The last-error test uses a second thread to show
 * that neither thread sees the other's value.
 */
#include "corv/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>

namespace {

TEST(TextCopy, CopyConcatenateAndCutShort) {
  WCHAR buffer[16] = {};
  EXPECT_EQ(lstrcpyW(buffer, u"Alarm"), buffer);
  EXPECT_EQ(lstrcatW(buffer, u" 10"), buffer);
  EXPECT_EQ(std::u16string(buffer), u"Alarm 10");
  EXPECT_EQ(lstrlenW(buffer), 8);
  EXPECT_EQ(lstrlenW(nullptr), 0);

  // lstrcpyn keeps capacity - 1 characters and always terminates.
  WCHAR small[5];
  for (WCHAR& c : small) c = u'#';
  lstrcpynW(small, u"Сигнал", 5);
  EXPECT_EQ(std::u16string(small), u"Сигн");
  lstrcpynW(small, u"ab", 5);
  EXPECT_EQ(std::u16string(small), u"ab");
  lstrcpynW(small, u"xyz", 1);
  EXPECT_EQ(small[0], 0);
}

TEST(TextCompare, OrdinalAndCaseFolded) {
  struct Case {
    std::u16string a, b;
    int exact, ignoring_case;
  };
  // The results are compared exactly, so the sign alone is not enough: they must be -1, 0 or 1.
  // Capitals sort first by code unit ('A' is 0x41, 'a' is 0x61), and Ё (U+0401) likewise comes
  // before ё (U+0451).
  const Case cases[] = {
      {u"abc", u"abc", 0, 0},
      {u"abc", u"abd", -1, -1},
      {u"abd", u"abc", 1, 1},
      {u"ab", u"abc", -1, -1},
      {u"ALARMS", u"alarms", -1, 0},
      {u"Ёлка", u"ёЛКА", -1, 0},
      {u"БезИмени", u"безимени", -1, 0},
      {u"", u"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a.begin(), c.a.end()));
    EXPECT_EQ(lstrcmpW(c.a.c_str(), c.b.c_str()), c.exact);
    EXPECT_EQ(lstrcmpiW(c.a.c_str(), c.b.c_str()), c.ignoring_case);
  }
}

TEST(TextCompare, CountedComparisonStopsAtCountOrTerminator) {
  EXPECT_EQ(wcsncmp(u"Corvane", u"Corvmgr", 4), 0);
  // The fifth characters decide: 'a' comes before 'm'.
  EXPECT_LT(wcsncmp(u"Corvane", u"Corvmgr", 5), 0);
  EXPECT_EQ(wcsncmp(u"ab", u"ab", 10), 0);  // equal up to both terminators
  EXPECT_GT(wcsncmp(u"abc", u"ab", 10), 0);
  EXPECT_EQ(wcsncmp(u"x", u"y", 0), 0);
}

TEST(TextNumber, ParsesLikeThePlatform) {
  struct Case {
    std::u16string text;
    int base;
    long value;
    size_t stop;  // characters consumed
  };
  // In " -12abc" the space, the sign and two digits make a stop of 4. A value out of range is
  // clamped, yet its remaining digits are still consumed: twenty nines stop at the 'x', at 20.
  const Case cases[] = {
      {u" -12abc", 10, -12, 4},
      {u"abc", 10, 0, 0},  // no digits: end stays at the start
      {u"   ", 10, 0, 0},
      {u"-", 10, 0, 0},
      {u"+7", 10, 7, 2},
      {u"\t\n 42", 10, 42, 5},
      {u"0x1A", 16, 26, 4},
      {u"1a", 16, 26, 2},
      {u"0x1f", 0, 31, 4},
      {u"017", 0, 15, 3},
      {u"19", 0, 19, 2},
      {u"0xg", 16, 0, 1},  // "0x" without a hex digit is just 0
      {u"2147483647", 10, 2147483647L, 10},
      {u"2147483648", 10, 2147483647L, 10},  // the platform's long is 32 bits
      {u"-2147483648", 10, -2147483647L - 1, 11},
      {u"-99999999999999999999", 10, -2147483647L - 1, 21},
      {u"99999999999999999999x", 10, 2147483647L, 20},
      {u"5", 1, 0, 0},  // no such base
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + " base " + std::to_string(c.base));
    // Starts null, so a call that leaves it unset fails even where nothing is consumed.
    WCHAR* end = nullptr;
    EXPECT_EQ(wcstol(c.text.c_str(), &end, c.base), c.value);
    EXPECT_EQ(end, c.text.c_str() + c.stop);
  }
  EXPECT_EQ(wcstol(u"123", nullptr, 10), 123);
}

TEST(LastError, BelongsToTheCallingThread) {
  SetLastError(ERROR_MORE_DATA);
  // Starts at 1 so that the 0 expected below must have been read by the thread.
  DWORD seen_there = 1;
  std::thread other([&] {
    seen_there = GetLastError();
    SetLastError(ERROR_ACCESS_DENIED);
  });
  // Joining first makes the thread's write to seen_there visible here and puts its SetLastError
  // before the check.
  other.join();
  EXPECT_EQ(seen_there, 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MORE_DATA));
}

}  // namespace
