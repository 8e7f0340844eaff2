// The device's controls: STATIC text controls, and the common-controls start-up call.
//
// The classes register themselves at their first use (CreateWindowExW with their name),
// so InitCommonControlsEx is only needed because the programs call it. Classes that exist
// today: "Static" and "Button". The date and time picker (ICC_DATE_CLASSES) and the other common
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

// A picture control: a STATIC with SS_BITMAP shows a bitmap at its own size from the
// control's top left (centred with SS_CENTERIMAGE) on the WM_CTLCOLORSTATIC brush.
// STM_SETIMAGE (wParam IMAGE_BITMAP, lParam the HBITMAP) sets it and answers the previous
// one; STM_GETIMAGE answers it. The bitmap stays the caller's: the control never deletes
// it, so it must outlive the control or be replaced first.
constexpr DWORD SS_BITMAP = 0x0000000E;
constexpr DWORD SS_TYPEMASK = 0x0000001F;
constexpr DWORD SS_CENTERIMAGE = 0x00000200;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr WPARAM IMAGE_BITMAP = 0;

// ---- BUTTON -------------------------------------------------------------------------------
//
// Push buttons, check boxes and radio buttons. A tap (press and release inside), Space
// while it has the focus, or BM_CLICK clicks it: an auto check box toggles, an auto radio
// button checks itself and clears the auto radio buttons of its group (the siblings from
// the previous WS_GROUP control to the next), and the parent gets WM_COMMAND with the
// button's id and BN_CLICKED (lParam the button). In a dialog Enter presses the focus push
// button or the default one (BS_DEFPUSHBUTTON). Painting asks the parent with
// WM_CTLCOLORBTN: a brush it returns fills the button's face (a colour swatch); else the
// face is light grey for push buttons and the parent's background is kept as white for
// the others. The text breaks into lines with BS_MULTILINE.

constexpr const WCHAR* WC_BUTTON = u"Button";

constexpr DWORD BS_PUSHBUTTON = 0x00000000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;
constexpr DWORD BS_CHECKBOX = 0x00000002;
constexpr DWORD BS_AUTOCHECKBOX = 0x00000003;
constexpr DWORD BS_RADIOBUTTON = 0x00000004;
constexpr DWORD BS_AUTORADIOBUTTON = 0x00000009;
constexpr DWORD BS_TYPEMASK = 0x0000000F;
constexpr DWORD BS_LEFTTEXT = 0x00000020;
constexpr DWORD BS_MULTILINE = 0x00002000;
constexpr DWORD BS_NOTIFY = 0x00004000;

constexpr UINT BM_GETCHECK = 0x00F0;  // answers BST_CHECKED or BST_UNCHECKED
constexpr UINT BM_SETCHECK = 0x00F1;  // wParam: BST_*
constexpr UINT BM_GETSTATE = 0x00F2;  // answers the check with BST_PUSHED and BST_FOCUS
constexpr UINT BM_SETSTATE = 0x00F3;  // wParam: TRUE to show it pushed
constexpr UINT BM_SETSTYLE = 0x00F4;  // wParam: the new BS_* type; lParam: redraw
constexpr UINT BM_CLICK = 0x00F5;

constexpr UINT BST_UNCHECKED = 0x0000;
constexpr UINT BST_CHECKED = 0x0001;
constexpr UINT BST_PUSHED = 0x0004;
constexpr UINT BST_FOCUS = 0x0008;

// WM_COMMAND notification (high word of wParam; lParam the button).
constexpr WORD BN_CLICKED = 0;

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
