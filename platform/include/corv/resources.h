// A program's resources: tables in the program's own code, handed to the device once at
// start-up, before anything loads a resource.
//
//   const StringResource strings[] = {{101, u"Нет сигналов"}, {102, u"Сегодня"}};
//   const BitmapResource bitmaps[] = {{307, clock_307_bmp, sizeof clock_307_bmp, nullptr},
//                                     {193, nullptr, 0, "bitmaps/silenced.bmp"}};
//   const ResourceTable resources = {strings, 2, bitmaps, 2};
//   RegisterResources(&resources);
//   ...
//   WCHAR text[64];
//   LoadStringW(instance, 101, text, 64);
//   HBITMAP face = LoadBitmapW(instance, MAKEINTRESOURCEW(307));
//
// A process has one table (one program per process); the instance argument of the load
// calls is accepted as given. The table and everything it points to must outlive its use:
// in practice, static data.
//
// Menus, menu bars and dialog templates are tables too:
//
//   const MenuItemTemplate countdown_items[] = {
//       {MF_STRING, 40017, u"Начать Обратный отсчет"}, {MF_SEPARATOR}, {MF_STRING, 40029, u"..."}};
//   const MenuItemTemplate tools_items[] = {
//       {MF_POPUP, 0, u"Обратный отсчет", countdown_items, 3}, {MF_STRING, 40019, u"Перезвон"}};
//   const MenuItemTemplate menu_232[] = {{MF_POPUP, 0, u"Инструменты", tools_items, 2}, ...};
//   const MenuTemplate menus[] = {{232, menu_232, 2}};
//
//   // A soft-key bar: left key command 1 labelled with string 40037, right key 2 / 40038.
//   const MenuBarButtonTemplate bar_318[] = {
//       {I_IMAGENONE, 1, TBSTATE_ENABLED, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, 40037, NOMENU},
//       {I_IMAGENONE, 2, TBSTATE_ENABLED, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, 40038, NOMENU}};
//   const MenuBarTemplate bars[] = {{318, 0, bar_318, 2}};  // menu 0: none of its own
//
//   // A dialog: 100 x 120 dialog units, one picture control of bitmap 325.
//   const DialogItemTemplate ring_items[] = {
//       {WC_STATIC, MAKEINTRESOURCEW(325), 1001, SS_BITMAP, 15, 10, 100, 100}};
//   const DialogTemplate dialogs[] = {{326, WS_POPUP | WS_CAPTION | DS_SETFONT, u"Сигнал",
//                                      u"System", 8, 0, 0, 100, 120, ring_items, 1}};
//
// The menu bar constants (I_IMAGENONE, TBSTATE_*, TBSTYLE_*, NOMENU) are in corv/shell_ui.h,
// the menu flags (MF_*) in corv/window.h, the control classes and styles in
// corv/controls.h.
#pragma once

#include <cstdint>

#include "corv/gdi.h"
#include "corv/types.h"

// A resource named by a number, as the load calls take it.
#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(id) \
  (reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(static_cast<WORD>(id))))
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(name) ((reinterpret_cast<uintptr_t>(name) >> 16) == 0)
#endif

struct StringResource {
  UINT id;
  LPCWSTR text;  // terminated
};

// A bitmap as the bytes of a BMP file (1, 4, 8, 24 or 32 bits, uncompressed), either
// built into the program (data and size) or in a file of the host (data null): a relative
// path is taken from the folder of the program's executable.
struct BitmapResource {
  WORD id;
  const BYTE* data;
  DWORD size;
  const char* file;
};

// One item of a menu: a command (id and text), a separator (MF_SEPARATOR, no text) or a
// popup (MF_POPUP, id 0, its own items). MF_GRAYED and MF_CHECKED give the item's state
// when the menu is loaded.
struct MenuItemTemplate {
  UINT flags;
  UINT id;
  LPCWSTR text;
  const MenuItemTemplate* popup;  // MF_POPUP: the popup's items
  int popup_count;
};

// A menu resource: for a menu bar, its popups in bar order.
struct MenuTemplate {
  WORD id;
  const MenuItemTemplate* items;
  int item_count;
};

// One button of a menu bar, as the shell's menu bar resource lists it: its image in the
// bar's bitmap (I_IMAGENONE), the command it sends, its state (TBSTATE_ENABLED) and style
// (TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, TBSTYLE_DROPDOWN), the string resource of its label,
// and the popup of the bar's menu it opens (its position there; NOMENU for none).
struct MenuBarButtonTemplate {
  int image;
  UINT command;
  BYTE state;
  BYTE style;
  UINT label;
  WORD popup;
};

// A menu bar resource (SHCreateMenuBar's nToolBarId): the menu its popups come from (0:
// none; the bar's menu then holds one item per button) and its buttons, left to right.
// The first button is the left soft key (F1), the second the right one (F2).
struct MenuBarTemplate {
  WORD id;
  WORD menu;
  const MenuBarButtonTemplate* buttons;
  int button_count;
};

// One control of a dialog template. The control is made with WS_CHILD | WS_VISIBLE added
// to its style (hide it in WM_INITDIALOG to start hidden), in template order, which is
// the tab order. For a STATIC with SS_BITMAP the text is the bitmap, MAKEINTRESOURCEW(id),
// which the dialog loads from the resources and frees when it ends. Dialog units.
struct DialogItemTemplate {
  LPCWSTR class_name;  // WC_STATIC, WC_BUTTON, or any registered class
  LPCWSTR text;
  WORD id;
  DWORD style;
  short x;
  short y;
  short cx;
  short cy;
  DWORD ex_style;
};

// A dialog template (DLGTEMPLATE): the dialog's style (DS_SETFONT for the font named
// here; WS_VISIBLE is implied for modal dialogs), caption, font face and points, place
// and size in dialog units, and its controls.
struct DialogTemplate {
  WORD id;
  DWORD style;
  LPCWSTR caption;
  LPCWSTR font_name;
  WORD font_points;
  short x;
  short y;
  short cx;
  short cy;
  const DialogItemTemplate* items;
  int item_count;
  DWORD ex_style;
};

struct ResourceTable {
  const StringResource* strings;
  int string_count;
  const BitmapResource* bitmaps;
  int bitmap_count;
  const MenuTemplate* menus;
  int menu_count;
  const MenuBarTemplate* menu_bars;
  int menu_bar_count;
  const DialogTemplate* dialogs;
  int dialog_count;
};

// Replaces the process's table; null removes it.
void RegisterResources(const ResourceTable* table);

constexpr LONG ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Copies the string into buffer, cut to capacity - 1 characters, with a terminator, and
// returns the number of characters copied. A capacity of 0 instead stores in *buffer
// (taken as LPCWSTR*) a pointer to the read-only string and returns its length. 0 (and
// ERROR_RESOURCE_NAME_NOT_FOUND) when there is no such string.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity);
// A new bitmap of the screen's kind with the resource's picture; null (and
// ERROR_RESOURCE_NAME_NOT_FOUND) when there is no such bitmap or it cannot be read. The
// caller deletes it with DeleteObject.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);

// The platform's road to a template for DialogBoxIndirectParamW:
//   HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(326), RT_DIALOG);
//   auto dialog_template =
//       static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(instance, found)));
// Only numbered dialogs (RT_DIALOG), menus (RT_MENU) and menu bars (RT_RCDATA) are found;
// the pointer is the registered table's own record, so nothing is ever freed.
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_RCDATA MAKEINTRESOURCEW(10)
HRSRC FindResourceW(HINSTANCE instance, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
