// Dialog 177, "Настроить Сигнал": one alarm at a time, 100 x 203 dialog units, taller than
// most screens, so it scrolls.
#include "app/resources/alarm_dialog_template.h"

#include <iterator>

#include "app/resources/alarm_dialog_ids.h"
#include "app/resources/dialog_ids.h"
#include "corv/controls.h"
#include "corv/window.h"

namespace {

constexpr DWORD Label = SS_LEFT;
// LBS_NOTIFY reports selection changes to the dialog. LBS_NOINTEGRALHEIGHT keeps the box at its
// template height instead of trimming it to whole rows.
constexpr DWORD SpinnerList = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
// UDS_AUTOBUDDY pairs an up-down with the window just before it in z-order, so each spinner item
// must directly follow its list box in the table below. UDS_ALIGNRIGHT then places it at that
// buddy's right edge, which is why the items can have zero size.
constexpr DWORD Spinner = UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY |
                          UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE;
// Clears only the horizontal flag and keeps the rest, including the automatic buddy, so the order
// rule holds for the day list too.
constexpr DWORD DaySpinner = (Spinner & ~UDS_HORZ) | UDS_NOSCROLL;

// clang-format off
const DialogItemTemplate AlarmDialogItems[] = {
    {WC_STATIC, u"Сигнал:", AlarmLabelId, Label, 2, 1, 85, 10, 0},
    {WC_LISTBOX, nullptr, AlarmNumberListId, SpinnerList, 2, 11, 93, 10, 0},
    {UPDOWN_CLASS, nullptr, AlarmNumberSpinnerId, Spinner, 0, 0, 0, 0, 0},
    {WC_BUTTON, u"Сигнал Включён", AlarmOnCheckId, BS_AUTOCHECKBOX | WS_TABSTOP, 2, 22, 74, 10, 0},
    {WC_STATIC, u"Имя Сигнала:", AlarmNameLabelId, Label, 2, 33, 85, 10, 0},
    {WC_EDIT, nullptr, AlarmNameEditId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 2, 44, 93, 13, 0},
    {WC_STATIC, u"Время Сигнала:", AlarmTimeLabelId, Label, 2, 57, 85, 10, 0},
    {DATETIMEPICK_CLASSW, nullptr, AlarmTimePickerId, DTS_TIMEFORMAT | WS_TABSTOP, 2, 68, 93, 10, 0},
    {WC_STATIC, u"Дни:", AlarmDaysLabelId, Label, 2, 79, 47, 10, 0},
    {WC_LISTBOX, nullptr, AlarmDayListId, LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT | WS_TABSTOP, 2, 90, 93, 10, 0},
    {UPDOWN_CLASS, nullptr, AlarmDaySpinnerId, DaySpinner, 0, 0, 0, 0, 0},
    {WC_STATIC, u"Звук:", AlarmSoundLabelId, Label, 2, 101, 42, 10, 0},
    {WC_STATIC, u"", AlarmSoundLineId, Label, 2, 112, 93, 10, 0},
    {WC_BUTTON, u"Обзор", AlarmBrowseButtonId, BS_PUSHBUTTON | WS_TABSTOP, 2, 123, 32, 11, 0},
    {WC_BUTTON, u"Тест", AlarmTestButtonId, BS_PUSHBUTTON | WS_TABSTOP, 40, 123, 24, 11, 0},
    {WC_BUTTON, u"Использовать Системную громкость", AlarmSystemVolumeCheckId,
     BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 2, 137, 88, 18, 0},
    {WC_STATIC, u"Громкость Сигнала:", AlarmVolumeLabelId, Label, 2, 156, 85, 10, 0},
    {WC_LISTBOX, nullptr, AlarmVolumeListId, SpinnerList, 3, 168, 93, 10, 0},
    {UPDOWN_CLASS, nullptr, AlarmVolumeSpinnerId, Spinner, 0, -5, 0, 0, 0},
};
// clang-format on

}  // namespace

// Dialog units scale with the font, so changing the face or the 8 points resizes and moves the
// controls together. The height of 203 must cover the lowest item: the volume list starts at 168
// and is 10 high, ending at 178.
const DialogTemplate AlarmDialogTemplates[] = {
    {DialogAlarmSettings, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | DS_SETFONT,
     u"Настроить Сигнал", u"System", 8, 0, 0, 100, 203, AlarmDialogItems,
     static_cast<int>(std::size(AlarmDialogItems)), 0}};

// Users of the header see an array of unknown size and cannot measure it, so the count is computed
// here, where the initialiser is visible.
const int AlarmDialogTemplateCount = static_cast<int>(std::size(AlarmDialogTemplates));
