// Menus, popup menus and menu bars of the process, as the dialog manager, the message box
// and the tests see them.
//
// A menu is a record in one table, named by a serial handle that is never reused. A
// menu bar is a hidden top-level window (class "menu_worker") owned by its parent's
// top-level window; its buttons are drawn in the screen's menu bar (display/screen.h
// set_menu_bar) while that window is in front. The bar takes its parent's F1 and F2: it
// puts a procedure of its own in front of the parent's (GWL_WNDPROC) and restores it
// when it goes.
//
// Everything here runs on the process's user-interface thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "corv/resources.h"
#include "corv/shell_ui.h"
#include "corv/window.h"

namespace corv::menus {

struct MenuItem {
  UINT flags = 0;         // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
  UINT id = 0;            // the command; 0 for separators and popups
  std::u16string text;    // empty for separators
  HMENU popup = nullptr;  // MF_POPUP: the popup, which this menu owns
};

struct Menu {
  HMENU handle = nullptr;
  std::vector<MenuItem> items;
};

// The live menu a handle names, or null.
Menu* find_menu(HMENU menu);
HMENU create_menu();
// A new menu (and popups) with the template's items.
HMENU menu_from_template(const MenuItemTemplate* items, int count);

// ---- Popup menus ---------------------------------------------------------------------------

// Where a popup opens: x is its left edge (or right edge with TPM_RIGHTALIGN), y its top
// (or bottom with TPM_BOTTOMALIGN), in screen pixels.
struct PopupPlace {
  int x = 0;
  int y = 0;
  UINT align = TPM_LEFTALIGN | TPM_TOPALIGN;
};

// Runs a popup's modal loop (its nested popups too) and returns the chosen command id, 0
// when it was closed without a choice. WM_INITMENUPOPUP (lParam: position, the popup's
// place in its menu) goes to the owner before each popup shows unless notify is false.
UINT track_popup(HMENU menu, HWND owner, PopupPlace place, bool notify, int position = 0);
// The popup being tracked at the deepest level, or null (for tests).
HWND open_popup_window();
bool tracking_popup();
// Closes the menu being tracked without a choice.
void cancel_tracking();
// The item a popup window shows selected (-1: none).
int popup_selection(HWND popup_window);
// For tests: the open popup of a level (0: the outermost), or null; an item's place on the
// screen (empty when there is no such item).
HWND popup_window_at(size_t depth);
RECT popup_item_rect(HWND popup_window, int item);

// ---- Menu bars -----------------------------------------------------------------------------

struct BarButton {
  int image = I_IMAGENONE;
  UINT command = 0;
  BYTE state = TBSTATE_ENABLED;
  BYTE style = TBSTYLE_BUTTON;
  std::u16string label;
  int popup = -1;  // the popup's position in the bar's menu; -1: none
  RECT place{};    // in bar coordinates, from the last layout
};

// What a bar is made from: the buttons and the menu they open (the bar owns it).
struct BarDescription {
  std::vector<BarButton> buttons;
  HMENU menu = nullptr;
  HBITMAP images = nullptr;  // the toolbar buttons' images (owned by the bar), or null
  int image_count = 0;
  bool coloured = false;
  COLORREF background = 0;
};

struct MenuBar {
  HWND window = nullptr;     // the bar's own window (hwndMB)
  HWND parent = nullptr;     // where its commands go
  HWND top_level = nullptr;  // the parent's top-level window: whose screen bar it is
  BarDescription description;
  std::vector<std::u16string> tooltips;  // TB_SETTOOLTIPS's, for the buttons with a command
  int pressed = -1;                      // the button the stylus is on
};

// A bar from a description for a parent; null when the parent is no window here.
HWND create_menu_bar(HWND parent, BarDescription description);
// The bar of a bar window, of a parent, or null.
MenuBar* find_menu_bar(HWND bar_window);
MenuBar* menu_bar_of_parent(HWND parent);
// Presses a button as F1/F2 or a tap do: a command to the parent, or its popup.
void press_button(HWND bar_window, int index);
// Shows the bar of a top-level window for another window too (a popup in front of it).
void mirror_menu_bar(HWND from_top_level, HWND to_window);

}  // namespace corv::menus
