// What a window surface reports as changed, so the display presents only that.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "corv/gdi.h"
#include "gdi/surface.h"
#include "platform/gdi/gdi_fixture.h"

// Found by argument-dependent lookup from gtest and std::vector: RECT is a global type.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

[[maybe_unused]] static std::ostream& operator<<(std::ostream& out, const RECT& rect) {
  return out << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom
             << ")";
}

namespace {

using corv::gdi::Damage;
using corv::gdi::Surface;
using corv::testing::MemoryCanvas;

constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Yellow = RGB(255, 255, 0);

// A 176 x 220 window surface and a context onto it, as the clock face draws into.
class WindowSurface : public ::testing::Test {
 protected:
  void SetUp() override { dc_ = corv::gdi::create_surface_dc(&surface_); }
  void TearDown() override { DeleteDC(dc_); }

  Surface surface_{176, 220};
  HDC dc_ = nullptr;
};

// The second in which only the colon blinks: one 20 x 65 cell erased from the background
// and the colon drawn over it with black transparent. Expected: exactly that cell.
TEST_F(WindowSurface, ColonBlinkDamagesOnlyTheColonCell) {
  MemoryCanvas background(176, 180, Black);
  MemoryCanvas colon(20, 65, Black);
  RECT dot{8, 20, 12, 24};
  HBRUSH yellow = CreateSolidBrush(Yellow);
  FillRect(colon.dc(), &dot, yellow);
  DeleteObject(yellow);

  const RECT cell{78, 45, 98, 110};
  BitBlt(dc_, cell.left, cell.top, 20, 65, background.dc(), cell.left, cell.top, SRCCOPY);
  TransparentImage(dc_, cell.left, cell.top, 20, 65, colon.dc(), 0, 0, 20, 65, Black);
  EXPECT_EQ(surface_.take_damage(), std::vector<RECT>{cell});
  EXPECT_FALSE(surface_.has_damage());
}

// Each drawing call reports what it changed, clipped to the surface.
TEST_F(WindowSurface, EachCallReportsItsRectangle) {
  MemoryCanvas source(10, 10, Yellow);
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
    RECT expected;
  };
  const Case cases[] = {
      {"blit",
       [&](HDC dc) { BitBlt(dc, 5, 6, 10, 10, source.dc(), 0, 0, SRCCOPY); },
       {5, 6, 15, 16}},
      {"blit off the edge",
       [&](HDC dc) { BitBlt(dc, 170, 215, 10, 10, source.dc(), 0, 0, SRCCOPY); },
       {170, 215, 176, 220}},
      {"blit of a source smaller than asked",
       [&](HDC dc) { BitBlt(dc, 0, 0, 40, 40, source.dc(), 5, 0, SRCCOPY); },
       {0, 0, 5, 10}},
      {"fill",
       [](HDC dc) {
         RECT rect{-4, 100, 30, 120};
         FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
       },
       {0, 100, 30, 120}},
      {"pixel", [](HDC dc) { SetPixel(dc, 3, 4, Yellow); }, {3, 4, 4, 5}},
      {"stretch",
       [&](HDC dc) { StretchBlt(dc, 10, 10, 20, 5, source.dc(), 0, 0, 10, 10, SRCCOPY); },
       {10, 10, 30, 15}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    test.draw(dc_);
    EXPECT_EQ(surface_.take_damage(), std::vector<RECT>{test.expected});
  }
  // Nothing drawn, nothing reported.
  BitBlt(dc_, 500, 500, 10, 10, source.dc(), 0, 0, SRCCOPY);
  const RECT hollow{10, 10, 20, 20};
  FillRect(dc_, &hollow, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  EXPECT_FALSE(surface_.has_damage());
  // Drawing into a memory context is nobody's screen.
  BitBlt(source.dc(), 0, 0, 10, 10, source.dc(), 0, 0, BLACKNESS);
  EXPECT_FALSE(surface_.has_damage());
}

// Text reports the cell it drew into, which lies within its measured extent.
TEST_F(WindowSurface, TextReportsItsCell) {
  SetBkMode(dc_, TRANSPARENT);
  SIZE size{};
  GetTextExtentPoint32W(dc_, u"12:00", 5, &size);
  ExtTextOutW(dc_, 20, 30, 0, nullptr, u"12:00", 5, nullptr);
  std::vector<RECT> damage = surface_.take_damage();
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_GE(damage[0].left, 20 - 1);
  EXPECT_LE(damage[0].right, 20 + size.cx + 1);
  EXPECT_GE(damage[0].top, 30);
  EXPECT_LE(damage[0].bottom, 30 + size.cy);
}

// A child window's context: its area's top left is its (0, 0), and it draws only there.
TEST_F(WindowSurface, AreaContextDrawsAndReportsWithinItsArea) {
  const RECT area{10, 100, 110, 120};
  HDC child = corv::gdi::create_surface_dc(&surface_, area);
  RECT everything{-50, -50, 500, 500};
  FillRect(child, &everything, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(surface_.take_damage(), std::vector<RECT>{area});
  EXPECT_EQ(corv::testing::surface_pixel(surface_, 10, 100), RGB(255, 255, 255));
  EXPECT_EQ(corv::testing::surface_pixel(surface_, 9, 100), Black);
  EXPECT_EQ(corv::testing::surface_pixel(surface_, 110, 119), Black);
  EXPECT_EQ(GetPixel(child, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(child, 100, 0), CLR_INVALID);
  EXPECT_EQ(corv::gdi::surface_of(child), &surface_);

  // The window moved.
  corv::gdi::set_surface_dc_area(child, RECT{0, 0, 5, 5});
  SetPixel(child, 1, 1, Yellow);
  EXPECT_EQ(surface_.take_damage(), (std::vector<RECT>{RECT{1, 1, 2, 2}}));
  DeleteDC(child);
}

TEST_F(WindowSurface, CallbackSeesEveryChangeAndResizeDamagesAll) {
  std::vector<RECT> seen;
  surface_.set_damage_callback([&](const RECT& rect) { seen.push_back(rect); });
  SetPixel(dc_, 1, 1, Yellow);
  SetPixel(dc_, 2, 1, Yellow);
  EXPECT_EQ(seen, (std::vector<RECT>{{1, 1, 2, 2}, {2, 1, 3, 2}}));
  // Side by side they present as one.
  EXPECT_EQ(surface_.take_damage(), (std::vector<RECT>{RECT{1, 1, 3, 2}}));

  surface_.set_damage_callback(nullptr);
  surface_.resize(240, 320);
  EXPECT_EQ(surface_.take_damage(), (std::vector<RECT>{RECT{0, 0, 240, 320}}));
  // The kept part keeps its pixels, and contexts see the new size.
  EXPECT_EQ(corv::testing::surface_pixel(surface_, 1, 1), Yellow);
  EXPECT_EQ(GetPixel(dc_, 239, 319), Black);
}

TEST(Damage, MergesWhatIsCheapAndCollapsesWhenThereAreMany) {
  struct Case {
    const char* name;
    std::vector<RECT> added;
    std::vector<RECT> expected;
  };
  const Case cases[] = {
      {"contained", {{0, 0, 10, 10}, {2, 2, 5, 5}}, {{0, 0, 10, 10}}},
      {"containing", {{2, 2, 5, 5}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
      {"apart", {{0, 0, 2, 2}, {50, 50, 52, 52}}, {{0, 0, 2, 2}, {50, 50, 52, 52}}},
      {"stacked", {{0, 0, 4, 2}, {0, 2, 4, 5}}, {{0, 0, 4, 5}}},
      {"empty", {{5, 5, 5, 9}}, {}},
      {"chain", {{0, 0, 2, 2}, {4, 0, 6, 2}, {2, 0, 4, 2}}, {{0, 0, 6, 2}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Damage damage;
    for (const RECT& rect : test.added) damage.add(rect);
    EXPECT_EQ(damage.take(), test.expected);
    EXPECT_TRUE(damage.empty());
  }
  Damage many;
  for (int index = 0; index <= static_cast<int>(Damage::MaxRectangles); ++index) {
    many.add(RECT{index * 10, index * 10, index * 10 + 2, index * 10 + 2});
  }
  const int last = static_cast<int>(Damage::MaxRectangles) * 10 + 2;
  EXPECT_EQ(many.take(), (std::vector<RECT>{RECT{0, 0, last, last}}));
}

}  // namespace
