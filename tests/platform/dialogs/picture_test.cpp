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

}  // namespace
}  // namespace corv::testing
