/*
 * Builds the twelve dialog items of a time spinner for any vertical position. The horizontal
 * places and the sizes are fixed; every vertical place is derived from the top of the up buttons,
 * so the whole group moves as one.
 */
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

// The up buttons are 11 units high, which leaves 2 units above the field.
constexpr short FieldBelowButtons = 13;
// The field ends at 13 + 16 = 29, again 2 units before the next row of buttons.
constexpr short DownButtonsBelowUp = 31;
// Centres the 10-unit colon on the 16-unit field, 3 units from either edge.
constexpr short ColonBelowButtons = 16;
constexpr short UpArrowBelowButtons = 2;
constexpr short DownArrowBelowUp = 34;

}  // namespace

// With top = 7 the fields start at 20, the down buttons at 38, the colon at 23 and the arrows at 9
// and 41.
std::array<DialogItemTemplate, TimeSpinnerItemCount> TimeSpinnerItems(short top) {
  // Adding shorts gives an int, which the braces below would refuse to narrow without the cast.
  const short field = static_cast<short>(top + FieldBelowButtons);
  const short down = static_cast<short>(top + DownButtonsBelowUp);
  // clang-format off
  return {{
      {WC_BUTTON, u"", SpinnerHoursUpId, StepButton, 26, top, 20, 11, 0},
      {WC_BUTTON, u"", SpinnerTensUpId, StepButton, 58, top, 13, 11, 0},
      {WC_BUTTON, u"", SpinnerMinutesUpId, StepButton, 72, top, 13, 11, 0},
      {WC_STATIC, u"", SpinnerHoursFieldId, Field, 26, field, 20, 16, 0},
      {WC_STATIC, u"", SpinnerTensFieldId, Field, 58, field, 13, 16, 0},
      {WC_STATIC, u"", SpinnerMinutesFieldId, Field, 72, field, 13, 16, 0},
      {WC_BUTTON, u"", SpinnerHoursDownId, StepButton, 26, down, 20, 11, 0},
      {WC_BUTTON, u"", SpinnerTensDownId, StepButton, 58, down, 13, 11, 0},
      {WC_BUTTON, u"", SpinnerMinutesDownId, StepButton, 72, down, 13, 11, 0},
      {WC_STATIC, MAKEINTRESOURCEW(BitmapSpinnerColon), PictureId, SS_BITMAP, 46,
       static_cast<short>(top + ColonBelowButtons), 11, 10, 0},
      {WC_STATIC, MAKEINTRESOURCEW(BitmapSpinnerUpArrow), PictureId, SS_BITMAP, 18,
       static_cast<short>(top + UpArrowBelowButtons), 6, 6, 0},
      {WC_STATIC, MAKEINTRESOURCEW(BitmapSpinnerDownArrow), PictureId, SS_BITMAP, 18,
       static_cast<short>(top + DownArrowBelowUp), 6, 6, 0},
  }};
  // clang-format on
}
