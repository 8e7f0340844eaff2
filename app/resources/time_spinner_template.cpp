#include "app/resources/time_spinner_template.h"

#include "app/resources/bitmap_ids.h"
#include "app/resources/time_spinner_ids.h"
#include "corv/controls.h"
#include "corv/window.h"

namespace {

constexpr DWORD StepButton = BS_PUSHBUTTON | WS_TABSTOP;
// Plain static controls, so the user changes the value with the buttons and cannot type into a
// field.
constexpr DWORD Field = SS_CENTER | WS_BORDER;
// The pictures are no controls the dialog talks to.
constexpr WORD PictureId = 0xFFFF;

}  // namespace

std::array<DialogItemTemplate, TimeSpinnerItemCount> TimeSpinnerItems(
    short top, const TimeSpinnerLayout& layout) {
  const short field = static_cast<short>(top + layout.FieldBelowButtons);
  const short down = static_cast<short>(top + layout.DownButtonsBelowUp);
  const short button = layout.ButtonHeight;
  const short arrowWidth = layout.ArrowWidth;
  const short arrowHeight = layout.ArrowHeight;
  // clang-format off
  return {{
      {WC_BUTTON, u"", SpinnerHoursUpId, StepButton, 26, top, 20, button, 0},
      {WC_BUTTON, u"", SpinnerTensUpId, StepButton, 58, top, 13, button, 0},
      {WC_BUTTON, u"", SpinnerMinutesUpId, StepButton, 72, top, 13, button, 0},
      {WC_STATIC, u"", SpinnerHoursFieldId, Field, 26, field, 20, 16, 0},
      {WC_STATIC, u"", SpinnerTensFieldId, Field, 58, field, 13, 16, 0},
      {WC_STATIC, u"", SpinnerMinutesFieldId, Field, 72, field, 13, 16, 0},
      {WC_BUTTON, u"", SpinnerHoursDownId, StepButton, 26, down, 20, button, 0},
      {WC_BUTTON, u"", SpinnerTensDownId, StepButton, 58, down, 13, button, 0},
      {WC_BUTTON, u"", SpinnerMinutesDownId, StepButton, 72, down, 13, button, 0},
      {WC_STATIC, MAKEINTRESOURCEW(BitmapSpinnerColon), PictureId, SS_BITMAP, 46,
       static_cast<short>(top + layout.ColonBelowButtons), 11, 10, 0},
      {WC_STATIC, MAKEINTRESOURCEW(BitmapSpinnerUpArrow), PictureId, SS_BITMAP, 18,
       static_cast<short>(top + layout.UpArrowBelowButtons), arrowWidth, arrowHeight, 0},
      {WC_STATIC, MAKEINTRESOURCEW(BitmapSpinnerDownArrow), PictureId, SS_BITMAP, 18,
       static_cast<short>(top + layout.DownArrowBelowUp), arrowWidth, arrowHeight, 0},
  }};
  // clang-format on
}
