// The main window's menu items kept in step with the program's state: in the soft-key
// flavour each time a popup opens, in the older flavour whenever the state changes.
#pragma once

#include "corv/window.h"

// The menu of the main window's menu bar; null without a bar.
HMENU MainWindowMenu();
// WM_INITMENUPOPUP in the soft-key flavour: enables, grays and checks the popup's items by
// the operating mode, the pending snooze and the silence switch.
void InitMainMenuPopup(HMENU popup);
// The older flavour's check mark of "Отключить все сигналы" shows Silenced; nothing in
// the soft-key flavour, whose popups set it as they open.
void ShowSilencedCheck();
