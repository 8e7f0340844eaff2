// Command ids of the main window's menus, menu bar buttons and toolbar: the one list that
// the menus, the toolbar and the command handling share.
#pragma once

#include "corv/types.h"

constexpr UINT CommandExit = 40001;  // "Выход"
constexpr UINT CommandGeneralSettings = 40002;  // "Настройки", "Общие Настройки", toolbar
constexpr UINT CommandSoundSettings = 40004;  // the device's sound settings (no menu item)
constexpr UINT CommandCancelSnooze = 40005;  // "Отменить Подремать", toolbar "Отменить"
constexpr UINT CommandHelp = 40013;        // "Помощь"
constexpr UINT CommandAbout = 40014;       // "О программе"
constexpr UINT CommandSleep = 40015;       // "Спать", "Послушать"
constexpr UINT CommandSilenceAll = 40016;  // "Отключить все сигналы"
constexpr UINT CommandCountdown = 40017;  // "Обратный отсчет", "Начать Обратный отсчет"
constexpr UINT CommandSnoozeTime = 40018;  // "Подремать", "Время Подремать"
constexpr UINT CommandChime = 40019;       // "Перезвон"
constexpr UINT CommandSleepPrevious = 40024;  // "Предыдущий"
constexpr UINT CommandSleepStop = 40025;      // "Стоп"
constexpr UINT CommandSleepPause = 40026;     // "Пауза"
constexpr UINT CommandSleepNext = 40028;      // "Следующий"
constexpr UINT CommandEndCountdown = 40029;   // "Окончить Обратный отсчет"
constexpr UINT CommandAlarmSettings = 40030;  // "Настройки Сигналов"

// The menu bar buttons, which only open their popups.
constexpr UINT CommandFileMenu = 40006;   // "Файл" (older flavour)
constexpr UINT CommandAlarmMenu = 40009;  // "Сигнал" (older flavour)
constexpr UINT CommandToolsMenu = 40020;  // "Инструменты" (soft-key flavour)
constexpr UINT CommandMainMenu = 40021;   // "Меню" (soft-key flavour)

// The main window's menu bars (each with its menu of the same number).
constexpr UINT MenuBarOlder = 172;
constexpr UINT MenuBarSoftKeys = 232;
