// The handheld shell's dialog and menu bar calls: full-screen dialogs, soft-key menu bars
// made from menu bar resources, and the Back key.
//
//   case WM_INITDIALOG: {
//     SHINITDLGINFO full_screen = {SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
//     SHInitDialog(&full_screen);
//     SHMENUBARINFO bar = {};
//     bar.cbSize = sizeof bar;  // or 36, the handheld's size of the record
//     bar.hwndParent = dialog;
//     bar.nToolBarId = 318;     // a MenuBarTemplate of the program's resources
//     bar.hInstRes = instance;
//     if (!SHCreateMenuBar(&bar)) EndDialog(dialog, -1);
//     return TRUE;
//   }
//   case WM_COMMAND:  // F1 or a tap on the left key: command 1; F2 or the right key: 2
//   case WM_HOTKEY:   // the Back key, HIWORD(lParam) == VK_ESCAPE
//     if (HIWORD(lparam) == VK_ESCAPE) SHSendBackToFocusWindow(message, wparam, lparam);
//
// The menu bar is a window of its own (SHMENUBARINFO's hwndMB), owned by its parent's
// top-level window and never shown itself: its buttons are drawn in the screen's menu bar
// whenever its parent's window is in front. The first button is the left soft key (F1),
// the second the right one (F2); a tap on a button presses it. A button without a popup
// sends WM_COMMAND (its command id, notification 0, lParam the bar) to the parent; one
// with a popup opens that popup of the bar's menu above the bar (WM_INITMENUPOPUP to the
// parent first, then WM_COMMAND with the chosen item's id). A disabled button
// (TB_ENABLEBUTTON) is drawn grey and does nothing. The bar goes when its parent goes.
//
// Everything here runs on the process's user-interface thread.
#pragma once

#include "corv/gdi.h"
#include "corv/window.h"

// ---- Full-screen dialogs -----------------------------------------------------------------

constexpr DWORD SHIDIM_FLAGS = 0x0001;

constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;  // accepted; the device shows no OK button
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;     // the area between the bars, as FULLSCREEN
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;              // accepted; there is no input panel
constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010;  // down to the screen's bottom edge
constexpr DWORD SHIDIF_EMPTYMENU = 0x0020;            // accepted

struct SHINITDLGINFO {
  DWORD dwMask;  // SHIDIM_FLAGS
  HWND hDlg;
  DWORD dwFlags;  // SHIDIF_*
};

// Places the dialog over the whole area between the title bar and the menu bar (with
// SHIDIF_SIZEDLG or SHIDIF_SIZEDLGFULLSCREEN). FALSE for a null record, another mask or a
// window that is not a dialog.
BOOL SHInitDialog(SHINITDLGINFO* info);

// ---- Menu bars -----------------------------------------------------------------------------

constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;  // a bar without buttons (nToolBarId unused)
constexpr DWORD SHCMBF_HIDDEN = 0x0002;    // accepted
constexpr DWORD SHCMBF_HIDESIPBUTTON = 0x0004;
constexpr DWORD SHCMBF_COLORBK = 0x0008;  // clrBk colours the bar
constexpr DWORD SHCMBF_HMENU = 0x0010;    // nToolBarId is a menu resource: one button per popup

struct SHMENUBARINFO {
  DWORD cbSize;  // sizeof(SHMENUBARINFO), or 36: the handheld's size, which the programs pass
  HWND hwndParent;
  DWORD dwFlags;    // SHCMBF_*
  UINT nToolBarId;  // the MenuBarTemplate (or with SHCMBF_HMENU the MenuTemplate) id
  HINSTANCE hInstRes;
  int nBmpId;      // bitmap resource of the toolbar buttons' images (0: none)
  int cBmpImages;  // how many images side by side it holds
  HWND hwndMB;     // out: the bar
  COLORREF clrBk;  // with SHCMBF_COLORBK
};

// The handheld's size of SHMENUBARINFO (32-bit fields), accepted beside our own.
constexpr DWORD SHMENUBARINFO_HANDHELD_SIZE = 36;

// Makes the bar and shows it for its parent's window, replacing a bar the parent had.
// FALSE (hwndMB null) for a bad record size, a parent that is no window of this process
// or a resource that does not exist.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);

// Messages to the bar.
constexpr UINT SHCMBM_SETSUBMENU =
    WM_USER + 400;  // wParam: command; lParam: HMENU; answers the old one
constexpr UINT SHCMBM_GETSUBMENU = WM_USER + 401;  // lParam: a button's command; answers its popup
constexpr UINT SHCMBM_GETMENU = WM_USER + 402;     // 1426: answers the bar's HMENU
// wParam: a key (VK_ESCAPE); lParam: MAKELPARAM(mask, value) of SHMBOF_* flags. Accepted
// (TRUE): on the device Back always reaches a dialog with a bar as WM_HOTKEY.
constexpr UINT SHCMBM_OVERRIDEKEY = WM_USER + 403;
constexpr WORD SHMBOF_NODEFAULT = 0x0001;  // the shell does not act on the key itself
constexpr WORD SHMBOF_NOTIFY = 0x0002;     // the parent gets WM_HOTKEY for it

// Toolbar messages the bar takes (the older flavour adds buttons and tooltips).
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;     // wParam: command; lParam: TRUE to enable
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;      // wParam: command; lParam: TRUE to check
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;  // wParam: command
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_ADDBUTTONS = WM_USER + 68;   // 1092: wParam count; lParam const TBBUTTON*
constexpr UINT TB_SETTOOLTIPS = WM_USER + 81;  // 1105: wParam count; lParam LPCWSTR* texts

constexpr int I_IMAGENONE = -2;
constexpr WORD NOMENU = 0xFFFF;

constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;

constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;

struct TBBUTTON {
  int iBitmap;  // image in the bar's bitmap; I_IMAGENONE
  int idCommand;
  BYTE fsState;  // TBSTATE_*
  BYTE fsStyle;  // TBSTYLE_*
  BYTE bReserved[6];
  uintptr_t dwData;
  intptr_t iString;  // a label: a text pointer, or 0
};

// ---- The Back key ---------------------------------------------------------------------------

// WM_HOTKEY's wParam for the Back key, and the modifier bit of its release.
constexpr WPARAM BackKeyHotKeyId = 0xC0DE;
constexpr WORD MOD_KEYUP = 0x1000;

// Hands WM_HOTKEY for the Back key (HIWORD(lParam) VK_ESCAPE) on to the focus control:
// the press as WM_KEYDOWN VK_BACK and WM_CHAR 8 (an edit control erases a character), the
// release (MOD_KEYUP) as WM_KEYUP VK_BACK. With no focus control nothing happens.
void SHSendBackToFocusWindow(UINT message, WPARAM wparam, LPARAM lparam);
