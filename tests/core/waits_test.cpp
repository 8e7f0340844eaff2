// The prescribed waits counted from a moment already past.
#include "core/waits.h"

#include <gtest/gtest.h>

#include "corv/datetime.h"

namespace corv::testing {
namespace {

struct RestCase {
  const char* name;
  DWORD wait;
  DWORD passed_before;  // how long ago the wait began
  DWORD least_slept;
  DWORD most_slept;  // generous: a loaded machine wakes late
};

TEST(SleepRestOfTest, SleepsOnlyWhatIsLeftOfTheWait) {
  const RestCase kCases[] = {
      {"nothing passed yet", 300, 0, 299, 2000},
      {"part of it passed", 300, 200, 99, 1900},
      {"all of it passed", 300, 300, 0, 100},
      {"more than all of it passed", 300, 5000, 0, 100},
  };
  for (const RestCase& row : kCases) {
    SCOPED_TRACE(row.name);
    DWORD before = GetTickCount();
    SleepRestOf(row.wait, before - row.passed_before);
    DWORD slept = GetTickCount() - before;
    EXPECT_GE(slept, row.least_slept);
    EXPECT_LE(slept, row.most_slept);
  }
}

}  // namespace
}  // namespace corv::testing
