// Fonts and text: what is drawn where, measuring, and the device's dots per inch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corv/gdi.h"
#include "gdi/surface.h"
#include "platform/gdi/gdi_fixture.h"
#include "support/test_device.h"

namespace {

using corv::gdi::Surface;
using corv::testing::ink_bounds;
using corv::testing::surface_pixel;

constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Yellow = RGB(255, 255, 0);

LOGFONTW font_description(LONG height, LONG weight = FW_NORMAL, const char16_t* face = u"Tahoma") {
  LOGFONTW description{};
  description.lfHeight = height;
  description.lfWeight = weight;
  std::u16string name(face);
  name.copy(description.lfFaceName, LF_FACESIZE - 1);
  return description;
}

// A surface, a context onto it with a font selected, yellow text on black.
class TextCanvas : public ::testing::Test {
 protected:
  void SetUp() override { use_font(font_description(-16, FW_BOLD)); }
  void TearDown() override {
    SelectObject(dc_, previous_font_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  void use_font(const LOGFONTW& description) {
    if (dc_ == nullptr) dc_ = corv::gdi::create_surface_dc(&surface_);
    HFONT font = CreateFontIndirectW(&description);
    ASSERT_NE(font, nullptr);
    HGDIOBJ previous = SelectObject(dc_, font);
    if (font_ == nullptr) {
      previous_font_ = previous;
    } else {
      DeleteObject(font_);
    }
    font_ = font;
    SetTextColor(dc_, Yellow);
    SetBkMode(dc_, TRANSPARENT);
  }
  SIZE extent(const std::u16string& text) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size));
    return size;
  }

  corv::testing::TestDevice device_;
  Surface surface_{200, 60};
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previous_font_ = nullptr;
};

// Picture: "Нет сигналов" in yellow at (10, 5) on black. Expected: ink, all of it inside
// the measured extent from (10, 5); every inked pixel a shade of yellow (red = green, no
// blue), the solid ones exactly yellow.
TEST_F(TextCanvas, DrawsTheTextColourWithinItsExtent) {
  const std::u16string text = u"Нет сигналов";
  const SIZE size = extent(text);
  ASSERT_GT(size.cx, 0);
  ASSERT_TRUE(
      ExtTextOutW(dc_, 10, 5, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr));
  const RECT ink = ink_bounds(surface_, Black);
  ASSERT_LT(ink.left, ink.right) << "nothing drawn";
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + size.cx + 1);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + size.cy);
  // The ink spans most of the extent: every glyph drew.
  EXPECT_GT(ink.right - ink.left, size.cx * 8 / 10);
  int solid = 0;
  for (int y = 0; y < surface_.height(); ++y) {
    for (int x = 0; x < surface_.width(); ++x) {
      COLORREF pixel = surface_pixel(surface_, x, y);
      if (pixel == Black) continue;
      ASSERT_EQ(GetRValue(pixel), GetGValue(pixel)) << x << "," << y;
      ASSERT_EQ(GetBValue(pixel), 0) << x << "," << y;
      if (pixel == Yellow) ++solid;
    }
  }
  EXPECT_GT(solid, 0);
}

// Each Cyrillic letter has a glyph of its own (not the missing-glyph box): the pictures of
// two different letters differ.
TEST_F(TextCanvas, CyrillicLettersHaveTheirOwnGlyphs) {
  auto picture = [&](const char16_t* letter) {
    corv::testing::fill_surface(surface_, Black);
    ExtTextOutW(dc_, 0, 0, 0, nullptr, letter, 1, nullptr);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) pixels.push_back(surface_pixel(surface_, x, y));
    }
    return pixels;
  };
  EXPECT_NE(picture(u"Н"), picture(u"ж"));
  EXPECT_NE(picture(u"С"), picture(u"я"));
  EXPECT_NE(picture(u"\uFFFF"), picture(u"б"));
}

// Fit counts grow with the width allowed and match the partial extents.
TEST_F(TextCanvas, ExtentExPointFitsMonotonically) {
  const std::u16string text = u"Будильник 7:30 (Сегодня)";
  const int count = static_cast<int>(text.size());
  std::vector<int> partial(text.size());
  SIZE size{};
  int fit = -1;
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), count, 100000, &fit, partial.data(), &size));
  EXPECT_EQ(fit, count);
  EXPECT_EQ(partial.back(), size.cx);
  EXPECT_EQ(size.cx, extent(text).cx);
  for (int index = 1; index < count; ++index) EXPECT_GE(partial[index], partial[index - 1]);
  int previous_fit = 0;
  for (int width = 0; width <= size.cx + 5; ++width) {
    ASSERT_TRUE(GetTextExtentExPointW(dc_, text.data(), count, width, &fit, nullptr, nullptr));
    ASSERT_GE(fit, previous_fit) << "width " << width;
    // The characters that fit are exactly those whose partial extent is within the width.
    if (fit > 0) {
      ASSERT_LE(partial[fit - 1], width);
    }
    if (fit < count) {
      ASSERT_GT(partial[fit], width);
    }
    previous_fit = fit;
  }
  // The width of a prefix is its last partial extent.
  EXPECT_EQ(extent(text.substr(0, 9)).cx, partial[8]);
}

TEST_F(TextCanvas, HeightsFollowTheFontDescription) {
  TEXTMETRICW metrics{};
  for (LONG cell : {12, 20, 33}) {
    SCOPED_TRACE(testing::Message() << "cell " << cell);
    use_font(font_description(cell));
    ASSERT_TRUE(GetTextMetricsW(dc_, &metrics));
    EXPECT_LE(metrics.tmHeight, cell);
    EXPECT_GE(metrics.tmHeight, cell - 2);
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
  }
  for (LONG character : {8, 16, 40}) {
    SCOPED_TRACE(testing::Message() << "character " << character);
    use_font(font_description(-character));
    ASSERT_TRUE(GetTextMetricsW(dc_, &metrics));
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, character);
    EXPECT_GT(metrics.tmAveCharWidth, 0);
    EXPECT_GE(metrics.tmMaxCharWidth, metrics.tmAveCharWidth);
    EXPECT_EQ(extent(u"Ж").cy, metrics.tmHeight);
  }
  // Bold from a weight of 600; any face name is the same family.
  use_font(font_description(-16, FW_NORMAL, u"Nina"));
  const LONG normal = extent(u"Будильник").cx;
  use_font(font_description(-16, FW_SEMIBOLD, u"System"));
  EXPECT_GT(extent(u"Будильник").cx, normal);
}

// Picture: a 200 x 60 surface; DrawTextW into (20, 10)-(180, 50). Expected: the ink sits
// left, centred or right as asked, within the rectangle, and vertically centred with
// DT_VCENTER.
TEST_F(TextCanvas, DrawTextAlignsInItsRectangle) {
  const std::u16string text = u"Пн, янв 5";
  const LONG width = extent(text).cx;
  struct Case {
    UINT format;
    LONG expected_left;  // of the text's extent
  };
  const Case cases[] = {
      {DT_LEFT | DT_SINGLELINE | DT_VCENTER, 20},
      {DT_CENTER | DT_SINGLELINE | DT_VCENTER, 20 + (160 - width) / 2},
      {DT_RIGHT | DT_SINGLELINE | DT_VCENTER, 180 - width},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "format " << test.format);
    corv::testing::fill_surface(surface_, Black);
    RECT rect{20, 10, 180, 50};
    ASSERT_GT(DrawTextW(dc_, text.data(), -1, &rect, test.format), 0);
    const RECT ink = ink_bounds(surface_, Black);
    EXPECT_GE(ink.left, test.expected_left);
    EXPECT_LE(ink.left, test.expected_left + 3);
    EXPECT_LE(ink.right, test.expected_left + width + 1);
    // Vertically the ink's middle is near the rectangle's.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30.0, 4.0);
  }
}

TEST_F(TextCanvas, DrawTextMeasuresBreaksAndShortens) {
  TEXTMETRICW metrics{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &metrics));
  // DT_CALCRECT only measures.
  RECT measured{5, 5, 6, 6};
  const std::u16string text = u"Сегодня";
  EXPECT_EQ(DrawTextW(dc_, text.data(), -1, &measured, DT_CALCRECT | DT_SINGLELINE),
            metrics.tmHeight);
  EXPECT_EQ(measured.right - measured.left, extent(text).cx);
  EXPECT_EQ(measured.bottom - measured.top, metrics.tmHeight);
  EXPECT_EQ(ink_bounds(surface_, Black).right, 0) << "measuring drew";

  // Word breaking: three words, each alone wider than half the rectangle.
  const std::u16string words = u"Будильник Будильник Будильник";
  const LONG word = extent(u"Будильник").cx;
  RECT narrow{0, 0, word + word / 2, 60};
  EXPECT_EQ(DrawTextW(dc_, words.data(), -1, &narrow, DT_WORDBREAK | DT_CALCRECT),
            3 * metrics.tmHeight);
  // Line breaks without word breaking.
  RECT lines{0, 0, 200, 60};
  EXPECT_EQ(DrawTextW(dc_, u"a\r\nb\nc", -1, &lines, DT_CALCRECT), 3 * metrics.tmHeight);

  // "&&" shows one ampersand; "&x" shows x.
  RECT prefixed{0, 0, 200, 60};
  DrawTextW(dc_, u"A&&B", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(prefixed.right, extent(u"A&B").cx);
  prefixed = RECT{0, 0, 200, 60};
  DrawTextW(dc_, u"&Отмена", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(prefixed.right, extent(u"Отмена").cx);

  // Shortened with "..." it stays inside a rectangle too narrow for it, clipped or not.
  corv::testing::fill_surface(surface_, Black);
  RECT small{10, 10, 10 + word / 2, 40};
  DrawTextW(dc_, u"Будильник", -1, &small, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  const RECT ink = ink_bounds(surface_, Black);
  EXPECT_LT(ink.left, ink.right);
  EXPECT_LE(ink.right, small.right + 1);
}

// In OPAQUE mode the text's cell is filled with the background colour first.
TEST_F(TextCanvas, OpaqueBackgroundFillsTheCell) {
  constexpr COLORREF Blue = RGB(0, 0, 200);
  SetBkMode(dc_, OPAQUE);
  SetBkColor(dc_, Blue);
  const SIZE size = extent(u"Пн");
  ExtTextOutW(dc_, 4, 3, 0, nullptr, u"Пн", 2, nullptr);
  EXPECT_EQ(surface_pixel(surface_, 4, 3), Blue);
  EXPECT_EQ(surface_pixel(surface_, 4 + size.cx - 1, 3 + size.cy - 1), Blue);
  EXPECT_EQ(surface_pixel(surface_, 4 + size.cx, 3), Black);
  EXPECT_EQ(surface_pixel(surface_, 3, 3), Black);
  // ETO_OPAQUE fills the whole rectangle even with no text.
  RECT rect{100, 10, 120, 20};
  ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  EXPECT_EQ(surface_pixel(surface_, 119, 19), Blue);
  EXPECT_EQ(surface_pixel(surface_, 120, 19), Black);
}

// LOGPIXELSY is the device's dots per inch, and the point sizes the clock face computes
// from it grow with it.
TEST(DeviceCaps, FollowTheDevice) {
  corv::testing::TestDevice device;
  device.set_property("screen_width", "176");
  device.set_property("screen_height", "220");
  HDC context = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(context, HORZRES), 176);
  EXPECT_EQ(GetDeviceCaps(context, VERTRES), 220);
  EXPECT_GE(GetDeviceCaps(context, BITSPIXEL), 24);
  LONG previous_height = 0;
  for (int dots : {96, 131, 192}) {
    SCOPED_TRACE(testing::Message() << dots << " dpi");
    device.set_property("dpi", std::to_string(dots));
    ASSERT_EQ(GetDeviceCaps(context, LOGPIXELSY), dots);
    EXPECT_EQ(GetDeviceCaps(context, LOGPIXELSX), dots);
    // As the clock face makes its 8-point line font from the system font.
    LOGFONTW description{};
    ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof description, &description),
              static_cast<int>(sizeof description));
    description.lfHeight = -(8 * GetDeviceCaps(context, LOGPIXELSY)) / 72;
    description.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&description);
    HGDIOBJ previous = SelectObject(context, font);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(context, &metrics));
    EXPECT_GT(metrics.tmHeight, previous_height);
    previous_height = metrics.tmHeight;
    SelectObject(context, previous);
    DeleteObject(font);
  }
  DeleteDC(context);
}

}  // namespace
