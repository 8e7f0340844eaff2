// Dialog 178, "Спать": when the music stops (at the end of playback, or after the time on a
// flat TimeSpinner), then what plays: the kind of source with its name, a list of the kinds
// and "Выбрать".
#include "app/resources/sleep_dialog_template.h"

#include <algorithm>
#include <iterator>

#include "app/resources/dialog_ids.h"
#include "app/resources/sleep_dialog_ids.h"
#include "app/resources/time_spinner_template.h"
#include "corv/controls.h"
#include "corv/window.h"

namespace {

constexpr short SpinnerTop = 53;

// The handheld shows a drop-down list as a one-line list with an expandable up-down.
constexpr DWORD KindList = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
constexpr DWORD KindSpinner = UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY |
                              UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE;

// clang-format off
const DialogItemTemplate StopItems[] = {
    {WC_BUTTON, u"Остановиться по окончанию воспроизведения", SleepAtEndRadioId,
     BS_AUTORADIOBUTTON | BS_MULTILINE | WS_GROUP | WS_TABSTOP, 2, 2, 100, 30, 0},
    {WC_BUTTON, u"Или после времени:", SleepAfterTimeRadioId, BS_AUTORADIOBUTTON | WS_TABSTOP,
     2, 37, 82, 12, 0},
};

const DialogItemTemplate SourceItems[] = {
    {WC_STATIC, u"", SleepKindLabelId, SS_LEFT, 2, 92, 38, 11, 0},
    {WC_STATIC, u"", SleepSourceLineId, SS_LEFTNOWORDWRAP, 2, 109, 90, 11, 0},
    {WC_LISTBOX, nullptr, SleepKindListId, KindList, 2, 122, 64, 11, 0},
    {UPDOWN_CLASS, nullptr, SleepKindSpinnerId, KindSpinner, 0, 0, 0, 0, 0},
    {WC_BUTTON, u"Выбрать", SleepChooseButtonId, BS_PUSHBUTTON | WS_TABSTOP, 2, 136, 43, 12, 0},
};
// clang-format on

// The stop choice, the spinner, then the source, in the template's order.
const auto SleepItems = [] {
  std::array<DialogItemTemplate,
             std::size(StopItems) + TimeSpinnerItemCount + std::size(SourceItems)>
      items{};
  auto next = std::copy(std::begin(StopItems), std::end(StopItems), items.begin());
  auto spinner = TimeSpinnerItems(SpinnerTop, FlatTimeSpinner);
  next = std::copy(spinner.begin(), spinner.end(), next);
  std::copy(std::begin(SourceItems), std::end(SourceItems), next);
  return items;
}();

}  // namespace

const DialogTemplate SleepDialogTemplate = {
    DialogSleep,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | DS_SETFONT,
    u"Спать",
    u"System",
    8,
    0,
    0,
    100,
    172,
    SleepItems.data(),
    static_cast<int>(SleepItems.size()),
    0};
