// Windows, messages, timers and message boxes of the device.
//
// Every call belongs to the process's one user-interface thread, as on the platform,
// with one exception: another thread of the process may PostMessageW to this process's
// own windows (it only queues and wakes the loop).
//
// A window handle names its process and its window and is always even; a caller may set
// the lowest bit to ask SetForegroundWindow to bring the window's topmost owned window
// (an open dialog) to the front too. Every call that takes a window ignores that bit.
// Windows of other processes of the device are reached through FindWindowW, PostMessageW,
// SendMessageW and SetForegroundWindow; only wParam and lParam integers cross processes.
#pragma once

#include <cstdint>

#include "corv/entry.h"  // SW_SHOW, the show command WinMain receives
#include "corv/types.h"

struct HWND__;
using HWND = HWND__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using ATOM = WORD;

#ifndef CALLBACK
#define CALLBACK
#endif

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD tick_count);

constexpr WORD LOWORD(uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
  return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// ---- Messages -------------------------------------------------------------------------

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;  // lParam: CREATESTRUCTW*; return -1 to fail the creation
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;      // lParam: x, y of the client area's top left
constexpr UINT WM_SIZE = 0x0005;      // wParam: SIZE_*; lParam: client width, height
constexpr UINT WM_ACTIVATE = 0x0006;  // wParam: WA_*; lParam: the other window
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;  // wParam: TRUE when enabled
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;  // wParam: capacity in characters; lParam: buffer
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;  // wParam: the exit code
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;  // wParam: TRUE when shown
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_WININICHANGE = WM_SETTINGCHANGE;
constexpr UINT WM_NEXTDLGCTL = 0x0028;  // wParam: the control (lParam TRUE) or back (non-zero)
constexpr UINT WM_SETFONT = 0x0030;     // wParam: HFONT (null: the system font); lParam: redraw
constexpr UINT WM_GETFONT = 0x0031;     // answers the HFONT, null for the system font
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_NCDESTROY = 0x0082;   // the last message a window receives
constexpr UINT WM_GETDLGCODE = 0x0087;  // a control's DLGC_* answer: which keys it keeps
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;  // wParam: notification code (high), command id (low)
constexpr UINT WM_TIMER = 0x0113;    // wParam: the timer id; lParam: its TIMERPROC or 0
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;  // wParam: the control's context; lParam: the control
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_HOTKEY = 0x0312;
constexpr UINT WM_HIBERNATE = 0x03FF;  // low memory: release what can be rebuilt
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_SETTINGCHANGE's wParam when the screen was rotated or resized.
constexpr WPARAM SETTINGCHANGE_RESET = 0x3002;

constexpr WPARAM SIZE_RESTORED = 0;

// Keys of the device (WM_KEYDOWN and WM_KEYUP wParam): F1 and F2 are the soft keys under
// the menu bar, Escape is Back, the arrows and Enter navigate. lParam: repeat count 1,
// bit 30 set when the key was down before (an auto-repeat, every key-up), bit 31 on key-up.
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_F1 = 0x70;
constexpr WPARAM VK_F2 = 0x71;

// The stylus: WM_LBUTTONDOWN, WM_MOUSEMOVE (only while pressed) and WM_LBUTTONUP with
// lParam MAKELPARAM(x, y) in the client coordinates of the window that took the press,
// wParam MK_LBUTTON while the stylus is down.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr short GET_X_LPARAM(LPARAM lparam) { return static_cast<short>(LOWORD(lparam)); }
constexpr short GET_Y_LPARAM(LPARAM lparam) { return static_cast<short>(HIWORD(lparam)); }
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;  // GetTickCount when the message was taken
  POINT pt;
};

// Waits for the next message for any window of the process (window null) or for one
// window and its descendants, optionally within [filter_min, filter_max] (0, 0: all).
// Messages sent from other processes are handed to their window procedures inside the
// wait. Order: posted messages, then the quit message, then due timers. Returns 0 for
// WM_QUIT, -1 on a bad argument, else 1.
BOOL GetMessageW(MSG* message, HWND window, UINT filter_min, UINT filter_max);
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
// As GetMessageW without waiting: TRUE when a message was there.
BOOL PeekMessageW(MSG* message, HWND window, UINT filter_min, UINT filter_max, UINT remove);
// Keys are not translated on the device: TRUE for a key message, FALSE otherwise.
BOOL TranslateMessage(const MSG* message);
// Calls the message's window procedure (or, for WM_TIMER with a TIMERPROC, the callback).
LRESULT DispatchMessageW(const MSG* message);
// Queues a message for a window of this or another process; a null window queues it for
// the process itself (GetMessageW returns it with a null window). FALSE when the window's
// process is gone.
BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Calls the window procedure and returns its result. For a window of another process it
// waits for the result, handling the messages sent to this process's windows meanwhile
// (not the posted ones); 0 when that process or window is gone or dies before answering.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Makes GetMessageW return WM_QUIT with the code once the posted messages are taken.
void PostQuitMessage(int exit_code);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// WM_CLOSE destroys the window, WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH keep its
// text; every other message answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// A timer of a window (or, with a null window, of the process: the id is then chosen and
// returned). Setting an existing id again restarts it with the new period. Ticks arrive
// as WM_TIMER when nothing is posted; a timer that fell behind ticks once, not once per
// missed period. Every GetMessageW loop serves them, modal loops included.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- Classes and windows ---------------------------------------------------------------

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;  // bytes for GetWindowLongW at offsets 0, 8, ...; a slot is LONG_PTR-sized
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;  // compared without regard to case
};

// Returns the class's atom, or 0 (ERROR_CLASS_ALREADY_EXISTS) when the name is taken.
ATOM RegisterClassW(const WNDCLASSW* window_class);
// FALSE while windows of the class exist or when there is no such class.
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;

// For x and y of a top-level window: the top left of the client area between the title
// bar and the menu bar; for its width and height: to the screen's right edge and down to
// the menu bar. For a child: 0.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

// Sends WM_CREATE (with the CREATESTRUCTW) before returning, then WM_SIZE; a window with
// WS_VISIBLE is then shown as by ShowWindow(SW_SHOW). WM_CREATE answering -1 destroys the
// window and the call returns null. The parent of a WS_CHILD window is its parent; for
// any other window it is the owner (its top-level window). A child's menu is its id.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID create_parameter);
// Destroys the owned windows first, then sends WM_DESTROY, destroys the children and
// ends with WM_NCDESTROY; the window's timers go with it. Only windows of this process.
BOOL DestroyWindow(HWND window);
// TRUE for a live window of this process, or a top-level window of another live process.
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
HWND GetParent(HWND window);  // the parent of a child, the owner of any other window

// Top-level windows (children are not searched) of every live process of the device:
// this process's first, front to back. The class compares without regard to case, the
// title exactly; a null class or title matches any.
HWND FindWindowW(LPCWSTR class_name, LPCWSTR title);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
// SW_SHOW (5) comes from corv/entry.h.
constexpr int SW_SHOWNA = 8;
// Returns whether the window was visible before. Showing sends WM_SHOWWINDOW, writes
// "window.show" to the device log for a top-level window and, except with SW_SHOWNA and
// SW_SHOWNOACTIVATE, activates it.
BOOL ShowWindow(HWND window, int command);
// Sends WM_PAINT now to the window, then to its descendants, that have something to paint
// (and are visible); TRUE for a window of this process.
BOOL UpdateWindow(HWND window);
// Adds a rectangle (client coordinates; null: the whole client area) to what the window
// must paint; with erase, the next BeginPaint sends WM_ERASEBKGND first. Visible children
// under the rectangle are invalidated too unless the window has WS_CLIPCHILDREN. A null
// window invalidates every window of the process. The message loop then generates one
// WM_PAINT per window, after the posted messages and before the timers, until BeginPaint
// (or the default procedure) validates it.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Takes a rectangle (null: everything) off what the window must paint. What is to be
// painted is kept as one bounding rectangle: a rectangle that does not cover it whole
// leaves it as it is.
BOOL ValidateRect(HWND window, const RECT* rect);
// The bounding rectangle of what the window must paint (empty when nothing); with erase,
// a pending erase is done now (WM_ERASEBKGND). TRUE when there is something to paint.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Returns whether the window was disabled before; sends WM_ENABLE when that changes.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// Windows have no frame: the client area is the whole window, (0, 0) to its size. A
// top-level window made with CW_USEDEFAULT fills the area between the title bar and the
// menu bar.
BOOL GetClientRect(HWND window, RECT* rect);
// In screen coordinates (a child's relative to its parent's client area plus its place).
BOOL GetWindowRect(HWND window, RECT* rect);

#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// Moves, sizes and restacks a window among its siblings (top-level windows: among this
// process's top-level windows). Topmost windows stay above the others; owned windows
// stay above their owner unless SWP_NOOWNERZORDER.
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

constexpr int GWL_WNDPROC = -4;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
// The device is a 64-bit host: the values are pointer-sized so that a pointer kept in
// GWL_USERDATA or a window procedure survives. Offsets 0 and up read the class's window
// extra bytes. SetWindowLongW returns the previous value; both return 0 on a bad window
// or offset (ERROR_INVALID_INDEX).
LONG_PTR GetWindowLongW(HWND window, int index);
LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value);

// Through WM_SETTEXT and WM_GETTEXT, so a window procedure may keep its own text.
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR text, int capacity);
int GetWindowTextLengthW(HWND window);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
// The device screen's size from device.conf; 0 for other metrics.
int GetSystemMetrics(int index);

// ---- Cursors ---------------------------------------------------------------------------
//
// The pointer over the host window. The device has two cursors: the arrow and the wait
// cursor (the host's busy pointer), which a program shows while it works on the
// user-interface thread and restores afterwards:
//
//   HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
//   ...                         // the long work
//   SetCursor(previous);
//
// A process starts with no cursor set (null), which shows the host's ordinary pointer.
// The change shows at once, even while the loop is not running.
#define IDC_ARROW (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32512)))
#define IDC_WAIT (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32514)))

// One of the device's cursors (instance null); null for any other name.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Makes cursor the current one (null: none, the host's ordinary pointer) and returns the
// one it replaces. Logs "display.cursor" with the cursor's name when it changes.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// ---- Foreground ------------------------------------------------------------------------

// Brings a window to the front of its process and makes it the device's foreground
// window; the handle with its lowest bit set brings the window's topmost owned window
// (an open dialog) to the front instead. Works for windows of other processes. FALSE
// when there is no such window.
BOOL SetForegroundWindow(HWND window);
// The device's foreground window (of any process), or null.
HWND GetForegroundWindow();
// This process's active top-level window, or null.
HWND GetActiveWindow();

// ---- Keyboard focus --------------------------------------------------------------------
//
// One window of the process has the focus. Keys still arrive at the active window; a
// dialog hands them on to its focus control (below). SetFocus sends WM_KILLFOCUS
// (wParam: the new focus) to the old focus and WM_SETFOCUS (wParam: the old one) to the
// new one, and returns the old one; null takes the focus away.
HWND SetFocus(HWND window);
HWND GetFocus();

// ---- Dialogs ---------------------------------------------------------------------------
//
// A dialog is a top-level window of the class "Dialog" made from a template: a table in
// the program's code (DialogTemplate in corv/resources.h) registered with its resources
// and found by number. Positions and sizes in a template are dialog units: a quarter of
// the dialog font's average character width across and an eighth of its height down
// (x * tmAveCharWidth / 4, y * tmHeight / 8, with the font of the template's face and
// points at the device's dots per inch). A dialog without DS_CENTER is placed that far
// from the top left of the area between the title bar and the menu bar.
//
//   INT_PTR SnoozeDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
//     switch (message) {
//       case WM_INITDIALOG:
//         ...
//         return TRUE;  // TRUE: the first WS_TABSTOP control gets the focus
//       case WM_COMMAND:
//         if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
//           EndDialog(dialog, LOWORD(wparam));
//         }
//         return TRUE;
//     }
//     return FALSE;  // the dialog manager's default handling
//   }
//   INT_PTR result =
//       DialogBoxParamW(instance, MAKEINTRESOURCEW(132), main_window, SnoozeDialog, 0);
//
// Modal dialogs disable their owner's top-level window, run their own message loop inside
// the call (which serves every window's timers, posted and sent messages meanwhile, so a
// modal dialog may open another) and return EndDialog's result once the dialog is gone;
// -1 when the template is missing or the dialog cannot be made. The log gets
// "dialog.open" (template, caption) and "dialog.end" (template, caption, result).
//
// The dialog procedure answers TRUE for a message it handled, FALSE for the dialog
// manager's default handling. Where a message needs a result, the procedure stores it
// with SetWindowLongW(dialog, DWL_MSGRESULT, ...) and returns TRUE; WM_INITDIALOG and the
// WM_CTLCOLOR* messages take the procedure's return value itself (a brush).
//
// Keys arrive at the dialog (the active window). The default handling: F1 and F2 go to
// its menu bar (corv/shell_ui.h); Escape is the Back key: with a menu bar it comes to the
// procedure as WM_HOTKEY with HIWORD(lParam) VK_ESCAPE, without one as WM_COMMAND IDCANCEL;
// Enter presses the focus push button, else sends WM_COMMAND with the default push
// button's id, else IDOK; Tab, Down and Right move the focus to the next WS_TABSTOP
// control, Up and Left to the previous one, unless the focus control keeps them
// (WM_GETDLGCODE DLGC_WANTARROWS / DLGC_WANTALLKEYS, asked with the key in wParam); other
// keys, and typed characters (WM_CHAR), go to the focus control. A dialog given the focus
// (SetFocus on the dialog) or made active without a focus control focuses its first tab
// stop. A dialog with WS_VSCROLL taller than its window moves its controls so that the
// focus control shows whole, with a thin bar at its right edge.
// The default colours (WM_CTLCOLOR*) are black on the dialog's white; WM_CLOSE sends
// WM_COMMAND IDCANCEL.

struct DialogTemplate;  // corv/resources.h
using DLGTEMPLATE = DialogTemplate;
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SETFONT = 0x0040;  // the template's font; without it the system font
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CENTER = 0x0800;  // centred in the area between the bars

// The dialog class's window extra bytes, for GetWindowLongW. The device is a 64-bit host,
// so the slots are pointer-sized: DWL_USER is 16, not the handheld's 8; use the names.
constexpr int DWL_MSGRESULT = 0;
constexpr int DWL_DLGPROC = static_cast<int>(sizeof(LONG_PTR));
constexpr int DWL_USER = static_cast<int>(2 * sizeof(LONG_PTR));
constexpr int DLGWINDOWEXTRA = static_cast<int>(3 * sizeof(LONG_PTR));

constexpr UINT DM_GETDEFID = WM_USER + 0;  // answers MAKELONG(id, DC_HASDEFID) or 0
constexpr UINT DM_SETDEFID = WM_USER + 1;  // wParam: the default push button's id
constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;  // an edit: EM_SETSEL works
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// The template by number (MAKEINTRESOURCEW) from the program's resources.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR template_name, HWND owner, DLGPROC procedure,
                        LPARAM parameter);
inline INT_PTR DialogBoxW(HINSTANCE instance, LPCWSTR template_name, HWND owner,
                          DLGPROC procedure) {
  return DialogBoxParamW(instance, template_name, owner, procedure, 0);
}
// A template the caller holds (LockResource of FindResourceW(..., RT_DIALOG), or its own).
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner,
                                DLGPROC procedure, LPARAM parameter);
// Ends a modal dialog with a result once the current message is handled (it may be
// called in WM_INITDIALOG: the dialog then never shows). FALSE for a window that is not
// a modal dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The dialog manager's default handling; the dialog class calls it after the dialog
// procedure answered FALSE.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// A direct child of the dialog by its id (null, ERROR_CONTROL_ID_NOT_FOUND, when none).
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int capacity);
// Writes the number in decimal ("-" only when is_signed and below zero).
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// Reads a decimal number (blanks before it, "-" only when is_signed); *translated (may be
// null) is FALSE and the result 0 for an empty text, other characters or an overflow.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
// Check boxes and radio buttons (BM_SETCHECK, BM_GETCHECK; corv/controls.h).
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks check_id and clears the other radio buttons first_id..last_id.
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
// The next (previous when backwards) visible, enabled WS_TABSTOP child after control
// (null: from the start), wrapping around; null when there is none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL backwards);
// Dialog units to pixels with the dialog's font.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// ---- Menus -----------------------------------------------------------------------------
//
// A menu is a list of items: commands (an id and a text), separators and popups (a menu
// of their own). Menus come from the program's resources (LoadMenuW, and the menu bars of
// corv/shell_ui.h) or are built with CreatePopupMenu and AppendMenuW. Items are named by
// command id (MF_BYCOMMAND, which looks into the popups too) or by position
// (MF_BYPOSITION). Changes show the next time a popup opens; DrawMenuBar redraws a
// window's menu bar.

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its popups; the menus of menu bars go with their bar.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// A copy of the menu resource, which the caller destroys.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
// With MF_POPUP, item is the popup's HMENU (which then belongs to this menu).
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
// Return the item's previous MF_GRAYED | MF_DISABLED (MF_CHECKED) bits, or 0xFFFFFFFF
// when there is no such item.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The item's MF_* bits (a popup's: MF_POPUP with its item count in the high byte), or
// 0xFFFFFFFF.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
// The command id at a position; 0xFFFFFFFF for a popup, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int capacity, UINT flags);
// Redraws the menu bar of the window (its soft keys).
BOOL DrawMenuBar(HWND window);

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
// Shows a popup at a screen point and runs its modal loop: Up and Down move, Enter or a
// tap chooses, Right opens a popup item, Left and Escape close. The owner gets
// WM_INITMENUPOPUP (wParam the popup, lParam its position) before each popup shows, then
// WM_COMMAND with the chosen id; with TPM_RETURNCMD the id is returned instead (0: none).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* unused);

// ---- Message boxes ---------------------------------------------------------------------

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a message box and waits for its answer: a modal box across the screen's width
// with the caption in the title bar, the icon, the text broken into lines and its answers
// on the soft keys (OK; OK and Cancel; Yes and No; Yes and No with Cancel on Back). F1 or
// Enter answers the left key (OK, Yes), F2 the right one, Escape Cancel (or No, or OK when
// that is all). The owner's top-level window is disabled while it is open. The log gets
// "msgbox" (text, caption, answer) once it is answered.
//
// Where it is shown: device.conf's message_boxes = screen always draws it (tests answer
// it with `corv key`), log never does, and auto (the default) draws it when the host has
// a display (DISPLAY or WAYLAND_DISPLAY, and neither headless = 1 nor CORV_HEADLESS=1). A box that
// is not drawn is written to the log and answered with the left key's answer (OK, Yes) at once, so
// no headless program hangs.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// ---- Errors these calls leave for GetLastError ----------------------------------------

constexpr LONG ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr LONG ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr LONG ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr LONG ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr LONG ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr LONG ERROR_INVALID_INDEX = 1413;
constexpr LONG ERROR_CONTROL_ID_NOT_FOUND = 1421;
constexpr LONG ERROR_INVALID_MENU_HANDLE = 1401;
constexpr LONG ERROR_MENU_ITEM_NOT_FOUND = 1456;
