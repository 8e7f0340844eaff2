// Dialog 133, "Настройки": the clock's form, the internet time, the longest ring and the
// colour button; dialog 328, "Выберите Цвет": sixteen text-less buttons, four rows of four.
#include "app/resources/general_settings_templates.h"

#include <iterator>

#include "app/resources/dialog_ids.h"
#include "app/resources/general_settings_ids.h"
#include "corv/controls.h"
#include "corv/window.h"

namespace {

// Labels nobody addresses share the platform's id for "no id".
constexpr WORD NoId = 0xFFFF;

// The size and face name in each template below count only because DS_SETFONT is set; without it
// the dialog manager uses the system font.
constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | DS_SETFONT;
// The automatic style flips the check mark itself on a click, and BS_MULTILINE lets a long label
// wrap inside its 16 units of height.
constexpr DWORD MultiLineCheck = BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP;
// The handheld shows a drop-down list as a one-line list with an expandable up-down.
constexpr DWORD SpinnerList = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
// UDS_AUTOBUDDY takes the control created just before as the buddy, so the up-down has to stay
// directly after its list in the items. UDS_ALIGNRIGHT then places it at the list's right edge,
// which is why its own rectangle can be all zeros.
constexpr DWORD Spinner = UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY |
                          UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE;

// clang-format off
const DialogItemTemplate GeneralSettingsItems[] = {
    {WC_BUTTON, u"Использовать 24 часовое время", TwentyFourHourCheckId, MultiLineCheck, 2, 2, 81, 16, 0},
    {WC_BUTTON, u"Показывать интернет-Время", InternetTimeCheckId, MultiLineCheck, 2, 18, 92, 16, 0},
    {WC_STATIC, u"Звуковой сигнал не дольше", NoId, SS_LEFT, 2, 34, 79, 18, 0},
    {WC_LISTBOX, nullptr, MaxTimeListId, SpinnerList, 22, 54, 31, 10, 0},
    {UPDOWN_CLASS, nullptr, MaxTimeSpinnerId, Spinner, 0, 0, 0, 0, 0},
    {WC_STATIC, u"Мин.", NoId, SS_LEFT, 57, 55, 29, 9, 0},
    {WC_STATIC, u"чем:", NoId, SS_LEFT, 2, 54, 19, 8, 0},
    {WC_BUTTON, u"Выберите Цвет", ChooseColorButtonId, BS_PUSHBUTTON | WS_TABSTOP, 2, 74, 75, 11, 0},
};
// clang-format on

constexpr int ColorColumns = 4;
// Serves as both left and top margin. The last column starts at 7 + 3 * 25 = 82 and ends at 104 of
// 113 units; the last row starts at 7 + 3 * 18 = 61 and ends at 75 of 116.
constexpr short ColorGridOrigin = 7;
constexpr short ColorColumnStep = 25;
constexpr short ColorRowStep = 18;
constexpr short ColorButtonWidth = 22;
constexpr short ColorButtonHeight = 14;

// Fills the grid row by row for an index from 0 to 15. Index 6 gives column 2 and row 1, so x =
// 57, y = 25 and id 1097.
constexpr DialogItemTemplate ColorButton(int index) {
  return {WC_BUTTON,
          u"",
          static_cast<WORD>(FirstColorButtonId + index),
          BS_PUSHBUTTON | WS_TABSTOP,
          static_cast<short>(ColorGridOrigin + ColorColumnStep * (index % ColorColumns)),
          static_cast<short>(ColorGridOrigin + ColorRowStep * (index / ColorColumns)),
          ColorButtonWidth,
          ColorButtonHeight,
          0};
}

// Too many entries would not compile, but too few would leave zeroed items at the end, so a change
// of ColorButtonCount needs a matching change here.
const DialogItemTemplate ColorItems[ColorButtonCount] = {
    ColorButton(0),  ColorButton(1),  ColorButton(2),  ColorButton(3),
    ColorButton(4),  ColorButton(5),  ColorButton(6),  ColorButton(7),
    ColorButton(8),  ColorButton(9),  ColorButton(10), ColorButton(11),
    ColorButton(12), ColorButton(13), ColorButton(14), ColorButton(15),
};

}  // namespace

const DialogTemplate GeneralSettingsTemplates[] = {
    {DialogGeneralSettings, DialogStyle, u"Настройки", u"System", 8, 0, 0, 100, 120,
     GeneralSettingsItems, static_cast<int>(std::size(GeneralSettingsItems)), 0},
    {DialogColor, DialogStyle, u"Выберите Цвет", u"MS Shell Dlg", 8, 0, 0, 113, 116, ColorItems,
     static_cast<int>(std::size(ColorItems)), 0},
};
const int GeneralSettingsTemplateCount = static_cast<int>(std::size(GeneralSettingsTemplates));
