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

constexpr DWORD SS_LEFT = 0x00000000;            // text left-aligned, broken into lines at spaces
constexpr DWORD SS_CENTER = 0x00000001;          // centred
constexpr DWORD SS_RIGHT = 0x00000002;           // right-aligned
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0000000C;  // one line from the left, cut at the right edge
constexpr DWORD SS_NOPREFIX = 0x00000080;        // "&" is shown, not an underline
constexpr DWORD SS_NOTIFY = 0x00000100;  // a tap sends STN_CLICKED; without it taps fall through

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
// button or the default one (BS_DEFPUSHBUTTON); on the soft-key flavour (os_major 5) Enter
// on a check box or radio button clicks that instead, as the handheld's action key does.
// Painting asks the parent with WM_CTLCOLORBTN: a brush it returns fills the button's face
// (a colour swatch); else the face is light grey for push buttons and the parent's
// background is kept as white for the others. The text breaks into lines with BS_MULTILINE.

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

// ---- EDIT ----------------------------------------------------------------------------------
//
// A single line of text the user types into: a caret, a selection shown white on dark blue,
// a one-pixel frame with WS_BORDER. Typed characters arrive as WM_CHAR and replace the
// selection; WM_CHAR 8 (the Back key, through SHSendBackToFocusWindow) erases the
// selection or the character before the caret; Left and Right move the caret. Without
// ES_AUTOHSCROLL the text cannot grow wider than the control; with it the text scrolls
// to keep the caret in view. The user can type at most the limit (EM_LIMITTEXT, 32767 at
// first); WM_SETTEXT is not limited and puts the caret at the end. Every change of the
// text, WM_SETTEXT included, sends WM_COMMAND EN_CHANGE (lParam the edit) to the parent;
// a character refused for the limit sends EN_MAXTEXT. Painting asks the parent with
// WM_CTLCOLOREDIT.

constexpr const WCHAR* WC_EDIT = u"Edit";

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;

// wParam, lParam: DWORD* for the start and the end (either may be null). Answers
// MAKELONG(start, end), or -1 in a half where the position is above 65535.
constexpr UINT EM_GETSEL = 0x00B0;
// wParam: the start, lParam: the end (-1: the end of the text); the caret goes to the end
// given. A start of -1 takes the selection away and leaves the caret where it is.
constexpr UINT EM_SETSEL = 0x00B1;
// wParam: the most characters the user may type (0: 0x7FFFFFFE). Text already there stays.
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

// WM_COMMAND notifications (high word of wParam).
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_MAXTEXT = 0x0501;

// ---- LISTBOX --------------------------------------------------------------------------------
//
// A list of texts, each with a number of the caller's (item data). One entry is selected
// (LB_SETCURSEL), or with LBS_MULTIPLESEL or LBS_EXTENDEDSEL any set of them (LB_SETSEL).
// A list lower than two lines, or one with an up-down attached (a spinner), shows one
// entry: the selected one, in a multiple-selection list the caret's with its check box.
// A taller list shows its entries from the top index, the selected ones highlighted.
// Keys while it has the focus: in a taller list Up and Down move the caret (and the
// selection of a single-selection list); Space, and Enter when no expandable up-down is
// attached, toggle the caret's entry of a multiple-selection list; Left and Right step an
// attached up-down. A tap selects (toggles) the entry under it. With LBS_NOTIFY a change
// the user made sends WM_COMMAND LBN_SELCHANGE (lParam the list) to the parent; changes
// made by messages send nothing. Messages answer LB_ERR for an index out of range, as
// each says below. Painting asks the parent with WM_CTLCOLORLISTBOX.

constexpr const WCHAR* WC_LISTBOX = u"ListBox";

constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;

constexpr LRESULT LB_OKAY = 0;
constexpr LRESULT LB_ERR = -1;

constexpr UINT LB_ADDSTRING = 0x0180;     // lParam: the text; answers its index
constexpr UINT LB_INSERTSTRING = 0x0181;  // wParam: the index (-1: the end); answers it
constexpr UINT LB_DELETESTRING = 0x0182;  // wParam: the index; answers the entries left
constexpr UINT LB_RESETCONTENT = 0x0184;
// Multiple selection only. wParam: TRUE to select; lParam: the index, -1 for all.
constexpr UINT LB_SETSEL = 0x0185;
// Single selection only. wParam: the index; -1 takes the selection away (and answers
// LB_ERR, as an index out of range does).
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;     // wParam: the index; answers 1 when selected, else 0
constexpr UINT LB_GETCURSEL = 0x0188;  // the selection (multiple: the caret's entry) or LB_ERR
constexpr UINT LB_GETTEXT = 0x0189;    // wParam: the index; lParam: the buffer; answers the length
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_GETSELCOUNT = 0x0190;  // multiple selection only
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;  // wParam: the index; lParam: the data
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
// wParam: the entry to search after (-1: from the start), wrapping round; lParam: the
// text, compared whole without regard to case. Answers the index or LB_ERR.
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;

// WM_COMMAND notifications (high word of wParam).
constexpr WORD LBN_SELCHANGE = 1;

// ---- Notifications of the common controls ---------------------------------------------------

// Common controls tell their parent of what happened with WM_NOTIFY: wParam the control's
// id, lParam an NMHDR (or a larger record that starts with one), valid only during the
// call. A dialog procedure that answers stores the result with DWL_MSGRESULT.
constexpr UINT WM_NOTIFY = 0x004E;

struct NMHDR {
  HWND hwndFrom;    // the control
  UINT_PTR idFrom;  // its id
  UINT code;        // the notification, one of the control's *N_* codes
};

// ---- UP-DOWN ----------------------------------------------------------------------------------
//
// Arrows that step a position within a range, attached to a buddy control. With
// UDS_AUTOBUDDY the buddy is the control made just before it. The handheld's spinner is an
// up-down whose buddy is a one-line list box: the position is then the list's entry
// (0 to its count - 1, whatever range was set), the arrows sit at the buddy's right edge
// (UDS_ALIGNRIGHT, the buddy made narrower for them; UDS_NOSCROLL shows none), and Left and
// Right on the focused list step it, as do taps on the arrows. Each step first asks the
// parent with WM_NOTIFY UDN_DELTAPOS (an NMUPDOWN; a non-zero answer refuses it); past an
// end the position wraps round with UDS_WRAP, else stays. A step of a list buddy selects
// its entry as the user would (LBN_SELCHANGE with LBS_NOTIFY); in a multiple-selection
// list it moves the caret. With UDS_EXPANDABLE, Enter on the buddy (or a tap on the
// focused buddy) opens a full-screen list of all the buddy's entries: Up and Down move,
// Enter or a tap chooses (toggles, in a multiple-selection list), the left soft key takes
// what is chosen, the right soft key and Back leave the buddy as it was. The up-down's
// text, when it has one, is that list's title; else the dialog's. An edit buddy shows the
// position as a decimal number with UDS_SETBUDDYINT.

constexpr const WCHAR* UPDOWN_CLASS = u"msctls_updown32";

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_EXPANDABLE = 0x0200;
constexpr DWORD UDS_NOSCROLL = 0x0400;

constexpr UINT UDM_SETRANGE = WM_USER + 101;  // lParam: MAKELONG(upper, lower), 16 bits each
constexpr UINT UDM_GETRANGE = WM_USER + 102;  // answers MAKELONG(upper, lower)
constexpr UINT UDM_SETPOS = WM_USER + 103;    // lParam: the position (16 bits); answers the old
// Answers the position in the low word; the high word is non-zero when the buddy's text
// is no number in the range (an edit buddy).
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;  // wParam: the buddy; answers the old one
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;  // wParam: lower; lParam: upper
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;  // wParam, lParam: int* lower, upper

// WM_NOTIFY code; lParam: an NMUPDOWN.
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(0U - 721U - 1U);

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;    // the position before the step
  int iDelta;  // the step: +1 or -1
};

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

// ---- Image lists ------------------------------------------------------------------------------
//
// Pictures of one size, numbered from 0 in the order they were added, drawn by number (the
// list view's small icons). Adding a bitmap cuts it into as many images as its width holds
// side by side (the rest is dropped; rows below the image height too). With ILC_MASK each
// image keeps a mask and drawing leaves out its masked pixels; without it every pixel is
// drawn. The list keeps its own copy: the bitmap may be deleted after it was added. The
// ILC_COLOR* depth is accepted as given (every list holds full colour).
//
//   HIMAGELIST folders = ImageList_Create(16, 15, ILC_COLOR | ILC_MASK, 2, 0);
//   HBITMAP strip = LoadBitmapW(instance, MAKEINTRESOURCEW(180));
//   ImageList_AddMasked(folders, strip, RGB(0, 255, 0));  // green is transparent
//   DeleteObject(strip);
//   ImageList_Draw(folders, 1, context, x, y, ILD_TRANSPARENT);
//   ImageList_Destroy(folders);

struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

// ImageList_Draw's styles: both draw the image through its mask.
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;

// AddMasked's colour meaning the colour of the bitmap's top left pixel.
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

// Null for a width or height that is not positive. initial and grow (room hints) are
// accepted: the list grows as images are added.
HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
// FALSE for a list that does not exist (already destroyed).
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
// The number of the first image added, or -1 (a bad list or bitmap, or a bitmap narrower
// than one image). The mask (null: none) is drawn where it is black and left out where it
// is any other colour; lists without ILC_MASK ignore it.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, the mask made from the pixels of one colour (CLR_DEFAULT: the top left
// pixel's), which are left out when drawing.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_colour);
// Draws image index with its top left at (x, y); FALSE for a bad list, index or context.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC context, int x, int y, UINT style);

// ---- List view (report view, one column) ---------------------------------------------------
//
// A list of items, one a row: each with a text, a small icon from the list view's small
// image list and a value of the program's (lParam). The programs' form: LVS_REPORT with
// one column (LVM_INSERTCOLUMN gives its width; the text is cut with "..." at the column's
// or the view's right edge, whichever comes first), LVS_NOCOLUMNHEADER (no header is
// drawn in any case), LVS_SINGLESEL and LVS_SORTASCENDING (an inserted item takes its
// place by its text, compared without regard to case; equal texts keep the order of
// insertion), and LVS_EX_FULLROWSELECT, which highlights the whole row of the selected
// item rather than its text. The selection shows while the view has the focus, and
// always with LVS_SHOWSELALWAYS (then grey without the focus).
//
// Keys: Up and Down select and focus the item above or below (no wrap-around), moving the
// selection mark with it and scrolling it into view; Enter sends NM_RETURN. Both arrows
// and Enter stay with the view in a dialog. A tap on an item selects and focuses it and
// sends NM_CLICK; with WS_VSCROLL a bar at the right edge shows where the rows stand when
// they do not all fit, and a tap on it above or below its thumb scrolls a page.
//
// Every change of an item's state, by the user or by LVM_SETITEMSTATE, sends
// WM_NOTIFY LVN_ITEMCHANGED (an NMLISTVIEW with the old and the new state) to the parent.
// The view destroys its image lists when it goes, unless LVS_SHAREIMAGELISTS.

constexpr const WCHAR* WC_LISTVIEW = u"SysListView32";

constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;

constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;

// LVM_GETNEXTITEM's flags: any item, or one with the focus or the selection.
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;

constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;

constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr int LVCFMT_LEFT = 0x0000;

struct LVCOLUMNW {
  UINT mask;  // LVCF_*: which of the fields below count
  int fmt;    // LVCFMT_LEFT
  int cx;     // width in pixels
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
};

struct LVITEMW {
  UINT mask;  // LVIF_*: which of the fields below count
  int iItem;
  int iSubItem;    // 0: the item itself
  UINT state;      // LVIS_*
  UINT stateMask;  // which LVIS_* bits of state count
  LPWSTR pszText;
  int cchTextMax;  // pszText's capacity, terminator included, when reading
  int iImage;      // in the small image list
  LPARAM lParam;   // the program's value
};

constexpr UINT LVM_FIRST = 0x1000;
// wParam LVSIL_*: answers the image list.
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
// wParam LVSIL_*, lParam HIMAGELIST: answers the list it had.
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
// lParam LVITEMW* with iItem (and pszText, cchTextMax for LVIF_TEXT): fills what mask
// asks for; TRUE, or FALSE for no such item.
constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
// lParam const LVITEMW* (the text is copied): answers the new item's index, or -1. iItem
// places it unless the view sorts.
constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
// TRUE.
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
// wParam the item to search after (-1: from the first), lParam LVNI_*: answers the next
// such item, or -1.
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
// wParam the item, lParam TRUE when partly visible is enough: scrolls it into view. TRUE,
// or FALSE for no such item.
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
// wParam the item (-1: every item), lParam LVITEMW* with state and stateMask. TRUE, or
// FALSE for no such item. With LVS_SINGLESEL selecting one item deselects the others;
// focusing one always takes the focus from the others.
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
// wParam the item, lParam the LVIS_* mask: answers the item's state within it.
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
// wParam the bits to change (0: all), lParam the LVS_EX_* styles: answers the old styles.
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
// The selection mark: the item the user last selected (-1: none). SET's lParam is the new
// mark; both answer the mark before.
constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
// wParam where, lParam const LVCOLUMNW*: answers the new column's index, or -1.
constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
// wParam the item, lParam LVITEMW* with pszText and cchTextMax: copies the text (cut to
// fit, terminated) and answers its length.
constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;

constexpr UINT NM_CLICK = 0u - 2u;   // NMITEMACTIVATE: a tap on an item
constexpr UINT NM_RETURN = 0u - 4u;  // NMHDR: Enter
constexpr UINT LVN_ITEMCHANGED = 0u - 101u;

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;  // LVIF_STATE
  POINT ptAction;
  LPARAM lParam;  // the item's value
};

struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;  // the item tapped
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;  // where, in the view's pixels
  LPARAM lParam;
  UINT uKeyFlags;
};

// ---- Tree view ------------------------------------------------------------------------------
//
// A tree of items, one a row: each with a text, an image and a selected image from the
// normal image list, state bits and a value of the program's (lParam). Items are named by
// handles (HTREEITEM) that stay valid until the item is deleted and are never reused.
// Children show below their parent, indented, while it is expanded (TVIS_EXPANDED). With
// TVS_HASBUTTONS an item with children shows a plus (collapsed) or minus (expanded)
// button; with TVS_HASLINES dotted lines join items to their parent and siblings; with
// TVS_LINESATROOT the top-level items get buttons and lines too. The caret item (the
// selection) is drawn white on dark blue while the tree has the focus, grey with
// TVS_SHOWSELALWAYS without it, and not at all otherwise. When the rows do not fit, a bar
// at the right edge shows where they stand; the caret is kept in view.
//
// Keys: Up and Down move the caret through the visible items, Home and End to the first
// and the last; Left collapses an expanded item or moves to its parent; Right expands a
// collapsed item or moves to its first child. The tree keeps the arrows in a dialog but
// not Enter, which stays the dialog's (IDOK); Enter sent to the tree itself sends
// NM_RETURN. A tap sends NM_CLICK first (a non-zero answer stops the rest); then a tap on
// a button expands or collapses its item, one on an item's image or text selects it, and
// a second tap on the same item soon after (a double tap) expands or collapses it.
//
// The parent hears through WM_NOTIFY with an NMTREEVIEWW, only when something changes:
// TVN_SELCHANGINGW before the caret moves (a non-zero answer keeps it where it is) and
// TVN_SELCHANGEDW after, with the cause in action (TVC_BYKEYBOARD, TVC_BYMOUSE,
// TVC_UNKNOWN for messages and for the moves a collapse or a deletion makes) and the old
// and new items; TVN_ITEMEXPANDINGW before an item
// expands or collapses (action TVE_EXPAND or TVE_COLLAPSE; a non-zero answer refuses) and
// TVN_ITEMEXPANDEDW after. Every expansion or collapse by TVM_EXPAND is notified, not only
// the first, so a parent that shows open and closed branches by their images (changed while
// it hears TVN_ITEMEXPANDINGW) never shows the wrong one. Collapsing the branch that holds the
// caret moves the caret to the collapsed item; deleting the caret's item moves it to the next
// sibling, else the previous one, else the parent. The tree never destroys its image list: the
// program does, after it.

constexpr const WCHAR* WC_TREEVIEWW = u"SysTreeView32";

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

struct TREEITEM__;
using HTREEITEM = TREEITEM__*;

// Where an item goes: under the root (TVINSERTSTRUCTW's hParent), and first, last or in
// the order of the texts (compared without regard to case) among its siblings.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(-0x0FFFD));

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;

struct TVITEMW {
  UINT mask;  // TVIF_*: which of the fields below count
  HTREEITEM hItem;
  UINT state;      // TVIS_*
  UINT stateMask;  // which TVIS_* bits of state count
  LPWSTR pszText;
  int cchTextMax;      // pszText's capacity, terminator included, when reading
  int iImage;          // in the normal image list, drawn while not selected
  int iSelectedImage;  // drawn while selected
  int cChildren;       // 1: has children (a button even before they are inserted), 0: none
  LPARAM lParam;       // the program's value
};

struct TVINSERTSTRUCTW {
  HTREEITEM hParent;       // the parent item, or TVI_ROOT (or null) for a top-level item
  HTREEITEM hInsertAfter;  // TVI_FIRST, TVI_LAST, TVI_SORT, or the sibling to follow
  TVITEMW item;            // TVIF_HANDLE is ignored
};

constexpr UINT TVGN_ROOT = 0x0000;             // the first top-level item
constexpr UINT TVGN_NEXT = 0x0001;             // the next sibling
constexpr UINT TVGN_PREVIOUS = 0x0002;         // the previous sibling
constexpr UINT TVGN_PARENT = 0x0003;           // null for a top-level item
constexpr UINT TVGN_CHILD = 0x0004;            // the first child (of the root for null)
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;     // the first row shown
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;      // the next item not hidden by a collapse
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;  // the previous such item
constexpr UINT TVGN_CARET = 0x0009;            // the selected item

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

constexpr WPARAM TVSIL_NORMAL = 0;

// TVM_HITTEST's answer: where the point is.
constexpr UINT TVHT_NOWHERE = 0x0001;  // below the last item
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;  // left of the item, its button not counted
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;  // right of its text
constexpr UINT TVHT_ABOVE = 0x0100;        // outside the client area
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

struct TVHITTESTINFO {
  POINT pt;  // in the tree's client pixels
  UINT flags;
  HTREEITEM hItem;  // the item of the row, or null
};

constexpr UINT TV_FIRST = 0x1100;
// lParam the item (TVI_ROOT or null: every item): deletes it with its children. TRUE, or
// FALSE for no such item.
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
// wParam TVE_*, lParam the item. TRUE when done or nothing needed doing; FALSE for no such
// item, an expansion of an item without children or a refusal.
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
// wParam TRUE for the text's rectangle alone, else the whole row; lParam a RECT whose
// first bytes hold the HTREEITEM on entry. FALSE when the item is hidden by a collapse.
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;  // every item, shown or not
// wParam TVSIL_NORMAL: answers the image list.
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
// wParam TVSIL_NORMAL, lParam HIMAGELIST (null: none): answers the list it had.
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
// wParam TVGN_*, lParam the item it starts from: answers the item found, or null.
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
// wParam TVGN_CARET (the item is selected, its parents expanded and it is scrolled into
// view; null: nothing selected) or TVGN_FIRSTVISIBLE (scrolled to the top), lParam the
// item. TRUE, or FALSE for no such item or a refusal.
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;  // the rows that fit whole
// lParam TVHITTESTINFO* with pt: fills flags and hItem, and answers hItem.
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
// lParam the item: expands its parents and scrolls it into view. Non-zero when it
// scrolled and nothing was expanded.
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
// lParam const TVINSERTSTRUCTW* (the text is copied): answers the new item, or null for
// no such parent or sibling.
constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50;
// lParam TVITEMW* with hItem (and pszText, cchTextMax for TVIF_TEXT): fills what mask
// asks for; TRUE, or FALSE for no such item.
constexpr UINT TVM_GETITEMW = TV_FIRST + 62;
// lParam const TVITEMW* with hItem: sets what mask names (the text is copied; TVIS_*
// bits within stateMask). TRUE, or FALSE for no such item.
constexpr UINT TVM_SETITEMW = TV_FIRST + 63;

// NMTREEVIEWW's action for the selection notifications.
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

constexpr UINT TVN_SELCHANGINGW = 0u - 450u;
constexpr UINT TVN_SELCHANGEDW = 0u - 451u;
constexpr UINT TVN_ITEMEXPANDINGW = 0u - 454u;
constexpr UINT TVN_ITEMEXPANDEDW = 0u - 455u;

// The items of a notification carry TVIF_HANDLE, TVIF_STATE, TVIF_PARAM, TVIF_IMAGE and
// TVIF_SELECTEDIMAGE (no text); an item that is none has a null hItem.
struct NMTREEVIEWW {
  NMHDR hdr;
  UINT action;      // TVC_* for the selection, TVE_EXPAND or TVE_COLLAPSE for expanding
  TVITEMW itemOld;  // the selection's old item
  TVITEMW itemNew;  // the selection's new item, or the item that expands or collapses
  POINT ptDrag;     // unused: {0, 0}
};

// The names without the W: the device's texts are all UTF-16.
constexpr const WCHAR* WC_TREEVIEW = WC_TREEVIEWW;
using TVITEM = TVITEMW;
using TVINSERTSTRUCT = TVINSERTSTRUCTW;
using NMTREEVIEW = NMTREEVIEWW;
constexpr UINT TVM_INSERTITEM = TVM_INSERTITEMW;
constexpr UINT TVM_GETITEM = TVM_GETITEMW;
constexpr UINT TVM_SETITEM = TVM_SETITEMW;
constexpr UINT TVN_SELCHANGING = TVN_SELCHANGINGW;
constexpr UINT TVN_SELCHANGED = TVN_SELCHANGEDW;
constexpr UINT TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGW;
constexpr UINT TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDW;

// Registers the controls' classes that exist. Nothing to fail.
void InitCommonControls();
// TRUE once the classes that exist are registered; FALSE for a null record or a wrong
// dwSize.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
