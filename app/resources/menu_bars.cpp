// The main program's menus and menu bars: the main window's bars 172 (older flavour) and
// 232 (soft-key flavour) with their menus, and the dialogs' soft-key bars. Labels of bar
// buttons are string resources (string_table.cpp); menu items carry their own texts.
#include "app/resources/menu_bars.h"

#include <iterator>

#include "app/resources/command_ids.h"
#include "corv/shell_ui.h"
#include "corv/window.h"

namespace {

constexpr BYTE SoftKey = TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE;
constexpr BYTE DropDown = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;

constexpr MenuItemTemplate Separator = {MF_SEPARATOR, 0, nullptr, nullptr, 0};

// One item a line, as the menus read.
// clang-format off

// ---- Menu 172 (older flavour) ----

const MenuItemTemplate FileItems172[] = {
    {MF_STRING, CommandCancelSnooze, u"Отменить Подремать"},
    Separator,
    {MF_STRING, CommandSilenceAll, u"Отключить все сигналы"},
    Separator,
    {MF_STRING, CommandSleep, u"Спать"},
    {MF_STRING, CommandCountdown, u"Обратный отсчет"},
    {MF_STRING, CommandHelp, u"Помощь"},
    {MF_STRING, CommandAbout, u"О программе"},
    {MF_STRING, CommandExit, u"Выход"},
};

// The older flavour opens the alarm settings from here too, as its first item.
const MenuItemTemplate AlarmItems172[] = {
    {MF_STRING, CommandAlarmSettings, u"Настройки Сигналов"},
    {MF_STRING, CommandGeneralSettings, u"Настройки"},
    {MF_STRING, CommandSnoozeTime, u"Подремать"},
    {MF_STRING, CommandChime, u"Перезвон"},
};

const MenuItemTemplate Menu172[] = {
    {MF_POPUP, 0, u"Файл", FileItems172, std::size(FileItems172)},
    {MF_POPUP, 0, u"Сигнал", AlarmItems172, std::size(AlarmItems172)},
};

// ---- Menu 232 (soft-key flavour) ----

const MenuItemTemplate ListenAndSleepItems[] = {
    {MF_STRING, CommandSleep, u"Послушать"},
    Separator,
    {MF_STRING, CommandSleepPrevious, u"Предыдущий"},
    {MF_STRING, CommandSleepStop, u"Стоп"},
    {MF_STRING, CommandSleepPause, u"Пауза"},
    {MF_STRING, CommandSleepNext, u"Следующий"},
};

const MenuItemTemplate CountdownItems[] = {
    {MF_STRING, CommandCountdown, u"Начать Обратный отсчет"},
    Separator,
    {MF_STRING, CommandEndCountdown, u"Окончить Обратный отсчет"},
};

const MenuItemTemplate ToolsItems232[] = {
    {MF_POPUP, 0, u"Послушать и спать", ListenAndSleepItems, std::size(ListenAndSleepItems)},
    {MF_POPUP, 0, u"Обратный отсчет", CountdownItems, std::size(CountdownItems)},
    {MF_STRING, CommandChime, u"Перезвон"},
};

const MenuItemTemplate MenuItems232[] = {
    {MF_STRING, CommandCancelSnooze, u"Отменить Подремать"},
    Separator,
    {MF_STRING, CommandSilenceAll, u"Отключить все сигналы"},
    Separator,
    {MF_STRING, CommandAlarmSettings, u"Настройки Сигналов"},
    {MF_STRING, CommandSnoozeTime, u"Время Подремать"},
    {MF_STRING, CommandGeneralSettings, u"Общие Настройки"},
    Separator,
    {MF_STRING, CommandAbout, u"О программе"},
    {MF_STRING, CommandExit, u"Выход"},
};

const MenuItemTemplate Menu232[] = {
    {MF_POPUP, 0, u"Инструменты", ToolsItems232, std::size(ToolsItems232)},
    {MF_POPUP, 0, u"Меню", MenuItems232, std::size(MenuItems232)},
};

// ---- Bars ----

const MenuBarButtonTemplate Bar172[] = {
    {I_IMAGENONE, CommandFileMenu, TBSTATE_ENABLED, DropDown, 40008, 0},
    {I_IMAGENONE, CommandAlarmMenu, TBSTATE_ENABLED, DropDown, 40011, 1},
};

const MenuBarButtonTemplate Bar232[] = {
    {I_IMAGENONE, CommandToolsMenu, TBSTATE_ENABLED, DropDown, 40022, 0},
    {I_IMAGENONE, CommandMainMenu, TBSTATE_ENABLED, DropDown, 40023, 1},
};

// The dialogs' soft keys: each an enabled button without image or popup.
const MenuBarButtonTemplate Bar313[] = {
    {I_IMAGENONE, 1, TBSTATE_ENABLED, SoftKey, 40031, NOMENU},
    {I_IMAGENONE, 2, TBSTATE_ENABLED, SoftKey, 40032, NOMENU},
};
const MenuBarButtonTemplate Bar314[] = {
    {I_IMAGENONE, 1, TBSTATE_ENABLED, SoftKey, 40031, NOMENU},
};
const MenuBarButtonTemplate Bar315[] = {
    {I_IMAGENONE, 1046, TBSTATE_ENABLED, SoftKey, 40033, NOMENU},
    {I_IMAGENONE, 2, TBSTATE_ENABLED, SoftKey, 40032, NOMENU},
};
const MenuBarButtonTemplate Bar316[] = {
    {I_IMAGENONE, 1065, TBSTATE_ENABLED, SoftKey, 40034, NOMENU},
    {I_IMAGENONE, 2, TBSTATE_ENABLED, SoftKey, 40032, NOMENU},
};
const MenuBarButtonTemplate Bar318[] = {
    {I_IMAGENONE, 1, TBSTATE_ENABLED, SoftKey, 40037, NOMENU},
    {I_IMAGENONE, 2, TBSTATE_ENABLED, SoftKey, 40038, NOMENU},
};
const MenuBarButtonTemplate Bar319[] = {
    {I_IMAGENONE, 2, TBSTATE_ENABLED, SoftKey, 40038, NOMENU},
};
const MenuBarButtonTemplate Bar320[] = {
    {I_IMAGENONE, 1046, TBSTATE_ENABLED, SoftKey, 40039, NOMENU},
    {I_IMAGENONE, 2, TBSTATE_ENABLED, SoftKey, 40032, NOMENU},
};
const MenuBarButtonTemplate Bar329[] = {
    {I_IMAGENONE, 2, TBSTATE_ENABLED, SoftKey, 40032, NOMENU},
};

// clang-format on

}  // namespace

const MenuTemplate ProgramMenus[] = {
    {MenuBarOlder, Menu172, std::size(Menu172)},
    {MenuBarSoftKeys, Menu232, std::size(Menu232)},
};
const int ProgramMenuCount = std::size(ProgramMenus);

// A bar's menu is the menu resource of the same number where it has popups; the soft-key
// bars have none of their own (0).
const MenuBarTemplate ProgramMenuBars[] = {
    {MenuBarOlder, MenuBarOlder, Bar172, std::size(Bar172)},
    {MenuBarSoftKeys, MenuBarSoftKeys, Bar232, std::size(Bar232)},
    {313, 0, Bar313, std::size(Bar313)},
    {314, 0, Bar314, std::size(Bar314)},
    {315, 0, Bar315, std::size(Bar315)},
    {316, 0, Bar316, std::size(Bar316)},
    {318, 0, Bar318, std::size(Bar318)},
    {319, 0, Bar319, std::size(Bar319)},
    {320, 0, Bar320, std::size(Bar320)},
    {329, 0, Bar329, std::size(Bar329)},
};
const int ProgramMenuBarCount = std::size(ProgramMenuBars);
