// Image lists: cutting bitmaps into images, masks made from a colour or a mask bitmap,
// and drawing by number into a context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corv/controls.h"
#include "support/test_device.h"

namespace corv::testing {
namespace {

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);
constexpr COLORREF Green = RGB(0, 255, 0);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Paper = RGB(250, 240, 200);  // the target's background
constexpr int Side = 4;

// A bitmap of width x Side pixels, each pixel's colour chosen by colour_at(x, y).
template <typename ColourAt>
HBITMAP make_strip(int width, ColourAt colour_at) {
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, width, Side);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  for (int y = 0; y < Side; ++y) {
    for (int x = 0; x < width; ++x) SetPixel(memory, x, y, colour_at(x, y));
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
  return bitmap;
}

// Two 4 x 4 images: red and blue, each with a green left column.
HBITMAP two_images() {
  return make_strip(2 * Side, [](int x, int) {
    if (x % Side == 0) return Green;
    return x < Side ? Red : Blue;
  });
}

// A target of paper colour, the image drawn at (1, 1); its pixels row by row.
class Target {
 public:
  Target() {
    context_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(context_, Side + 2, Side + 2);
    previous_ = SelectObject(context_, bitmap_);
    HBRUSH paper = CreateSolidBrush(Paper);
    RECT all{0, 0, Side + 2, Side + 2};
    FillRect(context_, &all, paper);
    DeleteObject(paper);
  }
  ~Target() {
    SelectObject(context_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(context_);
  }
  HDC context() const { return context_; }
  COLORREF at(int x, int y) const { return GetPixel(context_, x, y); }

 private:
  HDC context_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

class ImageListTest : public ::testing::Test {
 protected:
  TestDevice device_;
};

TEST_F(ImageListTest, MasksDecideWhichPixelsAreDrawn) {
  enum class Adding { plain, masked_green, masked_top_left, with_mask_bitmap, with_null_mask };
  struct Case {
    const char* what;
    UINT flags;
    Adding adding;
    COLORREF left_column;  // what the target shows where the image's green column is drawn
  };
  const Case cases[] = {
      {"no mask: every pixel", ILC_COLOR, Adding::plain, Green},
      {"mask by colour", ILC_COLOR | ILC_MASK, Adding::masked_green, Paper},
      {"mask by the top left pixel", ILC_COLOR | ILC_MASK, Adding::masked_top_left, Paper},
      {"mask bitmap: white is left out", ILC_COLOR | ILC_MASK, Adding::with_mask_bitmap, Paper},
      {"masked list, no mask given", ILC_COLOR | ILC_MASK, Adding::with_null_mask, Green},
      {"mask colour on a list without masks", ILC_COLOR, Adding::masked_green, Green},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    HIMAGELIST list = ImageList_Create(Side, Side, row.flags, 2, 0);
    ASSERT_NE(list, nullptr);
    HBITMAP strip = two_images();
    HBITMAP mask = make_strip(2 * Side, [](int x, int) { return x % Side == 0 ? White : Black; });
    int first = -1;
    switch (row.adding) {
      case Adding::plain:
      case Adding::with_null_mask:
        first = ImageList_Add(list, strip, nullptr);
        break;
      case Adding::masked_green:
        first = ImageList_AddMasked(list, strip, Green);
        break;
      case Adding::masked_top_left:
        first = ImageList_AddMasked(list, strip, CLR_DEFAULT);
        break;
      case Adding::with_mask_bitmap:
        first = ImageList_Add(list, strip, mask);
        break;
    }
    // The list keeps its own copy.
    DeleteObject(strip);
    DeleteObject(mask);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);

    for (int index = 0; index < 2; ++index) {
      Target target;
      EXPECT_TRUE(ImageList_Draw(list, index, target.context(), 1, 1, ILD_TRANSPARENT));
      EXPECT_EQ(target.at(0, 0), Paper) << "outside the image";
      EXPECT_EQ(target.at(1, 2), row.left_column);
      EXPECT_EQ(target.at(Side, Side), index == 0 ? Red : Blue);
      EXPECT_EQ(target.at(Side + 1, Side + 1), Paper);
    }
    EXPECT_TRUE(ImageList_Destroy(list));
  }
}

TEST_F(ImageListTest, BitmapsAreCutIntoWholeImagesAndBadCallsFail) {
  HIMAGELIST list = ImageList_Create(Side, Side, ILC_COLOR, 1, 1);
  int width = 0;
  int height = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &width, &height));
  EXPECT_EQ(width, Side);
  EXPECT_EQ(height, Side);

  // Nine pixels wide holds two images; the ninth column is dropped.
  HBITMAP wide = make_strip(2 * Side + 1, [](int x, int) { return x < Side ? Red : Blue; });
  HBITMAP narrow = make_strip(Side - 1, [](int, int) { return Red; });
  EXPECT_EQ(ImageList_Add(list, wide, nullptr), 0);
  EXPECT_EQ(ImageList_Add(list, wide, nullptr), 2);
  EXPECT_EQ(ImageList_GetImageCount(list), 4);
  EXPECT_EQ(ImageList_Add(list, narrow, nullptr), -1);
  EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
  EXPECT_EQ(ImageList_GetImageCount(list), 4);

  Target target;
  EXPECT_TRUE(ImageList_Draw(list, 3, target.context(), 1, 1, ILD_NORMAL));
  EXPECT_EQ(target.at(2, 2), Blue);
  EXPECT_FALSE(ImageList_Draw(list, 4, target.context(), 1, 1, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Draw(list, -1, target.context(), 1, 1, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Draw(list, 0, nullptr, 1, 1, ILD_NORMAL));
  // Partly outside the target: what falls inside is drawn.
  EXPECT_TRUE(ImageList_Draw(list, 0, target.context(), -2, -2, ILD_NORMAL));
  EXPECT_EQ(target.at(0, 0), Red);
  EXPECT_EQ(target.at(2, 2), Blue);

  EXPECT_EQ(ImageList_Create(0, Side, ILC_COLOR, 1, 1), nullptr);
  EXPECT_EQ(ImageList_Create(Side, -1, ILC_COLOR, 1, 1), nullptr);
  EXPECT_TRUE(ImageList_Destroy(list));
  // A destroyed list is no list any more, whoever destroys it again.
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_EQ(ImageList_Add(list, wide, nullptr), -1);
  DeleteObject(wide);
  DeleteObject(narrow);
}

}  // namespace
}  // namespace corv::testing
