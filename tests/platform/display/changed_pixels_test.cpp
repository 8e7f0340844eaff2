// Copying a picture onto the screen reports only the rows and columns whose pixels it
// changed, one rectangle for each run of changed rows.
#include "display/changed_pixels.h"

#include <gtest/gtest.h>

#include "gdi/raster.h"
#include "platform/display/display_fixture.h"

namespace corv::testing {
namespace {

constexpr uint32_t Black = 0x000000;
constexpr uint32_t Yellow = 0xFFFF00;

TEST(ChangedPixelsTest, ReportsEachRunOfChangedRowsAsWideAsItsChanges) {
  struct Case {
    const char* what;
    std::vector<RECT> drawn;  // yellow on the black source, in its coordinates
    std::vector<RECT> expected;
  };
  // The source is drawn at (10, 20) of the target, the area being its whole 20 x 30.
  const Case cases[] = {
      {"nothing differs", {}, {}},
      {"one dot", {{4, 5, 8, 9}}, {{14, 25, 18, 29}}},
      {"two dots one above the other",
       {{4, 2, 8, 6}, {4, 20, 8, 24}},
       {{14, 22, 18, 26}, {14, 40, 18, 44}}},
      {"two dots side by side share their rows",
       {{1, 3, 3, 5}, {15, 4, 17, 7}},
       {{11, 23, 27, 27}}},
      {"the first and last pixels",
       {{0, 0, 1, 1}, {19, 29, 20, 30}},
       {{10, 20, 11, 21}, {29, 49, 30, 50}}},
      {"rows that touch are one run", {{2, 0, 4, 1}, {6, 1, 9, 2}}, {{12, 20, 19, 22}}},
  };
  for (const Case& row : cases) {
    gdi::Surface target(40, 60);
    gdi::fill(target.view(), RECT{0, 0, 40, 60}, Black);
    gdi::Surface source(20, 30);
    gdi::fill(source.view(), RECT{0, 0, 20, 30}, Black);
    for (const RECT& rect : row.drawn) gdi::fill(source.view(), rect, Yellow);

    std::vector<RECT> changed =
        display::copy_changed_pixels(target, RECT{10, 20, 30, 50}, source, 0, 0);
    ASSERT_EQ(changed.size(), row.expected.size()) << row.what;
    for (size_t index = 0; index < changed.size(); ++index) {
      EXPECT_TRUE(same_rect(changed[index], row.expected[index]))
          << row.what << ": " << describe(changed[index]);
    }
    // Whatever was reported or not, the target now shows the source there.
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 20; ++x) {
        ASSERT_EQ(target.pixel(10 + x, 20 + y), source.pixel(x, y)) << row.what;
      }
    }
  }
}

TEST(ChangedPixelsTest, CopiesFromAnOffsetInTheSource) {
  gdi::Surface target(10, 10);
  gdi::Surface source(30, 30);
  gdi::fill(source.view(), RECT{20, 20, 21, 22}, Yellow);
  std::vector<RECT> changed =
      display::copy_changed_pixels(target, RECT{2, 2, 8, 8}, source, 18, 18);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(same_rect(changed[0], RECT{4, 4, 5, 6})) << describe(changed[0]);
  EXPECT_EQ(target.pixel(4, 5), Yellow);
  EXPECT_EQ(target.pixel(5, 5), Black);
}

}  // namespace
}  // namespace corv::testing
