// The about box's template: full screen once opened, captioned "О программе", with the
// program's name, what it does and where its help is.
#include "app/resources/about_dialog_template.h"

#include "app/resources/dialog_ids.h"
#include "corv/controls.h"
#include "corv/window.h"

namespace {

constexpr DWORD AboutStyle = WS_POPUP | WS_CAPTION | DS_SETFONT;
constexpr DWORD CentredLabel = SS_CENTER | SS_NOPREFIX;

// clang-format off
const DialogItemTemplate AboutItems[] = {
    {WC_STATIC, u"Corvane", 1001, CentredLabel, 5, 12, 130, 12, 0},
    {WC_STATIC, u"Будильник", 1002, CentredLabel, 5, 26, 130, 10, 0},
    {WC_STATIC, u"Десять сигналов, дремота, обратный отсчет, перезвон каждый час и музыка "
                u"перед сном.", 1003, CentredLabel, 5, 44, 130, 40, 0},
    {WC_STATIC, u"Версия 1.0", 1004, CentredLabel, 5, 90, 130, 10, 0},
};
// clang-format on

}  // namespace

const DialogTemplate AboutDialogTemplates[] = {
    {DialogAbout, AboutStyle, u"О программе", u"Tahoma", 8, 0, 0, 140, 120, AboutItems,
     sizeof AboutItems / sizeof AboutItems[0], 0},
};
const int AboutDialogTemplateCount = sizeof AboutDialogTemplates / sizeof AboutDialogTemplates[0];
