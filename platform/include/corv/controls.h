// The device's controls, each class in a part of its own below, and the common-controls
// start-up call.
//
// The classes register themselves at their first use (CreateWindowExW with their name),
// so InitCommonControlsEx is only needed because the programs call it; asking it for a
// class that does not exist is not an error.
#pragma once

#include "corv/datetime.h"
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

// Common controls tell their parent of what happened with WM_NOTIFY: wParam the control's
// id, lParam an NMHDR (or a larger record that starts with one), valid only during the
// call. A dialog procedure that answers stores the result with DWL_MSGRESULT.
constexpr UINT WM_NOTIFY = 0x004E;

struct NMHDR {
  HWND hwndFrom;    // the control
  UINT_PTR idFrom;  // its id
  UINT code;        // the notification, one of the control's *N_* codes
};

// ---- Date and time picker (DTS_TIMEFORMAT) --------------------------------------------------
//
// A one-line field that shows a time in the device's own short time format (12- or 24-hour
// from the device's locale, as GetLocaleInfoW's LOCALE_SSHORTTIME gives it; "9:05" in
// ru-RU, "9:05 AM" in en-US): hour, minute and, in the 12-hour format, AM/PM are its
// fields. Only the time format exists; the date of the record is kept as set.
//
// Keys, as the handheld's soft-key devices take them: with the focus on the picker, Up and
// Down still move the focus between the dialog's controls. Left and Right pick a field
// (Right the first, Left the last), which is then shown highlighted; while a field is
// picked, Up and Down change it with wrap-around (the hour steps through all 24 hours, so
// AM/PM follows it; the minute wraps 59 to 0 without carrying; AM/PM toggles), Left and
// Right move to the neighbouring field, and past the first or the last field, or with
// Enter, no field is picked any more. Losing the focus drops the pick too. A tap on a field
// picks it; a tap on the up or down arrow at the right end (DTS_UPDOWN, part of
// DTS_TIMEFORMAT) changes the picked field, or the first one when none is picked.
//
// Every change made by the user sends WM_NOTIFY DTN_DATETIMECHANGE (an NMDATETIMECHANGE,
// GDT_VALID, the new time) to the parent; DTM_SETSYSTEMTIME does not.

constexpr const WCHAR* DATETIMEPICK_CLASSW = u"SysDateTimePick32";

constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;  // includes DTS_UPDOWN

constexpr UINT DTM_FIRST = 0x1000;
// lParam: SYSTEMTIME* to fill; answers GDT_VALID, or GDT_ERROR for a null record.
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;
// wParam: GDT_VALID; lParam: the SYSTEMTIME to show. Answers TRUE, or FALSE (nothing
// changes) for a null record, an invalid date or time, or another wParam: a picker without
// DTS_SHOWNONE always holds a time.
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;

constexpr LRESULT GDT_ERROR = -1;
constexpr WPARAM GDT_VALID = 0;

constexpr UINT DTN_DATETIMECHANGE = 0u - 759u;

struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;  // GDT_VALID
  SYSTEMTIME st;  // the time now shown
};

// Registers the controls' classes that exist. Nothing to fail.
void InitCommonControls();
// TRUE once the classes that exist are registered; FALSE for a null record or a wrong
// dwSize.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
