// Dialog 132, "Время Подремать", holds only a TimeSpinner. Dialog 195, "Обратный отсчет",
// holds one a little higher, with the countdown's sound line, its two buttons and the
// stay-awake check box below. Both are 100 x 120 dialog units.
#include "app/resources/spinner_dialog_templates.h"

#include <algorithm>
#include <iterator>

#include "app/resources/countdown_dialog_ids.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/time_spinner_template.h"
#include "corv/controls.h"
#include "corv/window.h"

namespace {

constexpr short SnoozeSpinnerTop = 7;
constexpr short CountdownSpinnerTop = 2;

const std::array<DialogItemTemplate, TimeSpinnerItemCount> SnoozeItems =
    TimeSpinnerItems(SnoozeSpinnerTop);

// clang-format off
const DialogItemTemplate CountdownOwnItems[] = {
    {WC_STATIC, u"", CountdownSoundLineId, SS_LEFTNOWORDWRAP, 2, 54, 116, 11, 0},
    {WC_BUTTON, u"Обзор", CountdownBrowseButtonId, BS_PUSHBUTTON | WS_TABSTOP, 2, 68, 32, 11, 0},
    {WC_BUTTON, u"Тест", CountdownTestButtonId, BS_PUSHBUTTON | WS_TABSTOP, 38, 68, 32, 11, 0},
    {WC_BUTTON, u"Бодрствовать в течение обратного отсчета", CountdownKeepAwakeCheckId,
     BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 2, 83, 90, 26, 0},
};
// clang-format on

// The spinner first, then the countdown's own controls, in the template's order.
const auto CountdownItems = [] {
  std::array<DialogItemTemplate, TimeSpinnerItemCount + std::size(CountdownOwnItems)> items{};
  auto spinner = TimeSpinnerItems(CountdownSpinnerTop);
  auto next = std::copy(spinner.begin(), spinner.end(), items.begin());
  std::copy(std::begin(CountdownOwnItems), std::end(CountdownOwnItems), next);
  return items;
}();

}  // namespace

const DialogTemplate SpinnerDialogTemplates[] = {
    {DialogSnoozeTime, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_VSCROLL | DS_SETFONT,
     u"Время Подремать", u"System", 8, 0, 0, 100, 120, SnoozeItems.data(),
     static_cast<int>(SnoozeItems.size()), 0},
    {DialogCountdown, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | DS_SETFONT,
     u"Обратный отсчет", u"System", 8, 0, 0, 100, 120, CountdownItems.data(),
     static_cast<int>(CountdownItems.size()), 0},
};

const int SpinnerDialogTemplateCount = static_cast<int>(std::size(SpinnerDialogTemplates));
