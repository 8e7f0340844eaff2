// The dialog manager's own view of dialogs: what each dialog keeps beside its window, the
// modal loop that dialogs, popup menus and message boxes run, and the keyboard handling
// of DefDlgProcW.
//
// Everything here runs on the process's user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "corv/gdi.h"
#include "corv/resources.h"
#include "corv/window.h"

namespace corv::window {

constexpr const WCHAR* DialogClass = u"Dialog";

struct DialogState {
  WORD template_id = 0;          // the template's number, for the log
  HFONT font = nullptr;          // the dialog font (the system font without DS_SETFONT)
  bool owns_font = false;        // made from the template, deleted with the dialog
  int base_x = 1;                // the font's average character width: 4 dialog units
  int base_y = 1;                // its height: 8 dialog units
  bool modal = false;            // run by DialogBox*: EndDialog ends its loop
  bool ended = false;            // EndDialog was called
  INT_PTR result = 0;            // EndDialog's result
  HWND focus = nullptr;          // the control that had the focus when the dialog was left
  UINT default_id = 0;           // DM_SETDEFID's; 0: the first BS_DEFPUSHBUTTON
  std::vector<HBITMAP> bitmaps;  // SS_BITMAP pictures loaded from the template
  int scroll = 0;                // pixels the controls are moved up by (WS_VSCROLL)
};

// The state of a dialog of this process, or null for any other window.
std::shared_ptr<DialogState> dialog_state(HWND dialog);
// The dialog a window belongs to: itself or its nearest dialog ancestor (null: none).
HWND dialog_of(HWND window);
// A window's top-level window (itself when it is one); null for no window here.
HWND top_level_of(HWND window);

// Makes a dialog from a template, hidden, with its controls, and sends WM_INITDIALOG (the
// focus goes to the first WS_TABSTOP control when the procedure answers TRUE). Null when
// a control cannot be made; the reason is logged.
HWND create_dialog(const DialogTemplate& dialog_template, HINSTANCE instance, HWND owner,
                   DLGPROC procedure, LPARAM parameter, bool modal);

// Takes and dispatches messages until done() holds after a message. A message that
// intercept answers true for is dropped. WM_QUIT ends the loop and is posted again for
// the loop outside.
void run_modal_loop(const std::function<bool()>& done,
                    const std::function<bool(const MSG&)>& intercept = {});

// DefDlgProcW's keys (dialog_keys.cpp): WM_KEYDOWN and WM_KEYUP at the dialog.
void dialog_key(HWND dialog, UINT message, WPARAM key, LPARAM flags);
// WM_CHAR at the dialog (typed text arrives at the active window): to the focus control.
void dialog_character(HWND dialog, WPARAM character, LPARAM flags);
// A dialog with WS_VSCROLL taller than its window moves its controls up or down so that
// the focus control shows whole (dialog_scroll.cpp); the controls' rectangles move with
// them, so taps land on what is shown.
void scroll_to_control(HWND control);
// Paints a scrolling dialog's bar at its right edge: where the shown part lies in the whole.
void paint_dialog_scroll_bar(HWND dialog, HDC context);
// The dialog's focus is remembered when it is left and given back when it is active again.
void save_dialog_focus(HWND dialog);
void restore_dialog_focus(HWND dialog);

}  // namespace corv::window
