// Dialog 199, "Почасовый Перезвон": the switch, the sound's name with "Обзор" and "Тест",
// and a note that the hourly wake-ups cost battery.
#include "app/resources/chime_dialog_template.h"

#include <iterator>

#include "app/resources/chime_dialog_ids.h"
#include "app/resources/dialog_ids.h"
#include "corv/controls.h"
#include "corv/window.h"

namespace {

// clang-format off
const DialogItemTemplate ChimeItems[] = {
    {WC_BUTTON, u"Разрешить почасовый перезвон", ChimeOnCheckId, BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 2, 2, 115, 16, 0},
    {WC_STATIC, u"", ChimeSoundLineId, SS_LEFTNOWORDWRAP, 2, 19, 121, 11, 0},
    {WC_BUTTON, u"Обзор", ChimeBrowseButtonId, BS_PUSHBUTTON | WS_TABSTOP, 2, 33, 32, 11, 0},
    {WC_BUTTON, u"Тест", ChimeTestButtonId, BS_PUSHBUTTON | WS_TABSTOP, 38, 33, 32, 11, 0},
    {WC_STATIC, u"Почасовый перезвон будет активировать Ваш Смартфон каждый час, что может "
                u"сократить время работы аккумулятора.", ChimeBatteryNoteId, SS_LEFT, 2, 49, 90, 53, 0},
};
// clang-format on

}  // namespace

const DialogTemplate ChimeDialogTemplate = {
    DialogChime,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | DS_SETFONT,
    u"Почасовый Перезвон",
    u"System",
    8,
    0,
    0,
    100,
    120,
    ChimeItems,
    static_cast<int>(std::size(ChimeItems)),
    0};
