// Picture controls: a STATIC with SS_BITMAP from a template shows its bitmap at the
// bitmap's size; STM_SETIMAGE and STM_GETIMAGE.
#include <gtest/gtest.h>

#include "platform/dialogs/dialogs_fixture.h"

namespace corv::testing {
namespace {

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Green = RGB(0, 255, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);
constexpr COLORREF White = RGB(255, 255, 255);

TEST_F(DialogTest, PictureControlDrawsItsBitmapAtItsOwnSize) {
  // PictureBitmap, 4 x 3:   R R R B
  //                         G G G B
  //                         G G G B    and the dialog's white around it.
  struct Expected {
    int x;
    int y;
    COLORREF colour;
  };
  const Expected picture[] = {{0, 0, Red},   {2, 0, Red},   {0, 1, Green},
                              {2, 2, Green}, {3, 0, Blue},  {3, 2, Blue},
                              {4, 0, White}, {0, 3, White}, {10, 10, White}};
  std::vector<COLORREF> drawn;
  std::vector<COLORREF> cleared;
  HBITMAP shown = nullptr;
  HBITMAP replaced = nullptr;
  HBITMAP after = reinterpret_cast<HBITMAP>(1);
  run_steps({[&] {
    HWND control = GetDlgItem(dialog, 100);
    paint_now(dialog);
    RECT rect{};
    GetWindowRect(control, &rect);
    for (const Expected& pixel : picture) {
      drawn.push_back(screen_pixel(rect.left + pixel.x, rect.top + pixel.y));
    }
    shown = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    replaced = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, 0));
    after = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    paint_now(dialog);
    cleared.push_back(screen_pixel(rect.left, rect.top));
    EndDialog(dialog, IDOK);
  }});
  EXPECT_EQ(open_dialog(PictureDialog), IDOK);
  ASSERT_EQ(drawn.size(), std::size(picture));
  for (size_t at = 0; at < std::size(picture); ++at) {
    EXPECT_EQ(drawn[at], picture[at].colour) << "at " << picture[at].x << ", " << picture[at].y;
  }
  EXPECT_NE(shown, nullptr);
  EXPECT_EQ(replaced, shown);
  EXPECT_EQ(after, nullptr);
  EXPECT_EQ(cleared, (std::vector<COLORREF>{White}));
}

// The ringing dialog's clock is larger than its template's frame: the control must show the
// whole bitmap, as the platform's picture controls do, unless it centres its image.
TEST_F(DialogTest, PictureControlTakesItsBitmapsSizeUnlessItCentresIt) {
  struct Case {
    WORD id;
    bool grows;
  };
  const Case cases[] = {{100, true}, {PictureTinyFrameId, true}, {PictureCentredId, false}};
  std::vector<SIZE> sizes;
  std::vector<SIZE> frames;
  std::vector<COLORREF> corners;  // the bitmap's bottom right pixel, where it shows
  run_steps({[&] {
    paint_now(dialog);
    for (const Case& item : cases) {
      HWND control = GetDlgItem(dialog, item.id);
      RECT rect{};
      GetWindowRect(control, &rect);
      sizes.push_back(SIZE{rect.right - rect.left, rect.bottom - rect.top});
      RECT frame{0, 0, 1, 1};
      MapDialogRect(dialog, &frame);
      frames.push_back(SIZE{frame.right, frame.bottom});
      corners.push_back(screen_pixel(rect.left + 3, rect.top + 2));
    }
    EndDialog(dialog, IDOK);
  }});
  EXPECT_EQ(open_dialog(PictureDialog), IDOK);
  ASSERT_EQ(sizes.size(), std::size(cases));
  for (size_t at = 0; at < std::size(cases); ++at) {
    SCOPED_TRACE(::testing::Message() << "control " << cases[at].id);
    if (cases[at].grows) {
      EXPECT_EQ(sizes[at].cx, 4);
      EXPECT_EQ(sizes[at].cy, 3);
      EXPECT_EQ(corners[at], Blue);
    } else {
      EXPECT_EQ(sizes[at].cx, frames[at].cx);
      EXPECT_EQ(sizes[at].cy, frames[at].cy);
    }
  }
}

}  // namespace
}  // namespace corv::testing
