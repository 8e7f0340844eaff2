// The device's controls: STATIC text controls, and the common-controls start-up call.
//
// The classes register themselves at their first use (CreateWindowExW with their name),
// so InitCommonControlsEx is only needed because the programs call it. Classes that exist
// today: "Static". The date and time picker (ICC_DATE_CLASSES) and the other common
// controls are not there yet; asking for them is not an error.
#pragma once

#include "corv/gdi.h"
#include "corv/window.h"

// ---- STATIC -----------------------------------------------------------------------------
//
// A line or block of text in a child window. Painting asks the parent with
// WM_CTLCOLORSTATIC (wParam the context, lParam the control): the brush it returns fills
// the control and the text is drawn with the context's text and background colours as
// the parent left them; a parent that returns 0 gets black text on the light-grey face.
// WM_SETTEXT (SetWindowTextW) repaints the control alone; WM_SETFONT sets its font
// (null: the system font), repainting when lParam is TRUE; WM_GETFONT answers it.

constexpr const WCHAR* WC_STATIC = u"Static";

constexpr DWORD SS_LEFT = 0x00000000;      // text left-aligned, broken into lines at spaces
constexpr DWORD SS_CENTER = 0x00000001;    // centred
constexpr DWORD SS_RIGHT = 0x00000002;     // right-aligned
constexpr DWORD SS_NOPREFIX = 0x00000080;  // "&" is shown, not an underline
constexpr DWORD SS_NOTIFY = 0x00000100;    // a tap sends STN_CLICKED; without it taps fall through

// WM_COMMAND notification (high word of wParam; lParam the control).
constexpr WORD STN_CLICKED = 0;

// ---- Common controls ------------------------------------------------------------------------

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;  // sizeof(INITCOMMONCONTROLSEX)
  DWORD dwICC;   // ICC_* classes wanted
};

constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
constexpr DWORD ICC_DATE_CLASSES = 0x00000100;

// Registers the controls' classes that exist. Nothing to fail.
void InitCommonControls();
// TRUE once the classes that exist are registered; FALSE for a null record or a wrong
// dwSize.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
