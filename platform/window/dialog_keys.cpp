// The keyboard focus, and the keys of a dialog: the Back key, Enter, and moving between
// the tab stops.
#include "corv/controls.h"
#include "corv/shell_ui.h"
#include "window/dialog_manager.h"
#include "window/menu_system.h"
#include "window/message_loop.h"
#include "window/window_system.h"

namespace corv::window {
namespace {

HWND focus_window = nullptr;  // the process's focus, as SetFocus left it

bool inside_dialog(HWND dialog, HWND window) {
  return window != nullptr && window != dialog && dialog_of(window) == dialog;
}

void move_focus(HWND dialog, HWND from, bool backwards) {
  HWND next = GetNextDlgTabItem(dialog, from, backwards ? TRUE : FALSE);
  if (next == nullptr || next == from) return;
  SetFocus(next);
  if (auto state = dialog_state(dialog)) state->focus = next;
  // An edit reached by the keys has its whole text selected, so typing replaces it and one
  // Back clears it, as the dialog manager does for controls that take a selection.
  if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
    SendMessageW(next, EM_SETSEL, 0, -1);
  }
}

// Enter: the focus push button, else the default push button, else IDOK.
void press_enter(HWND dialog, HWND focus, LRESULT code) {
  if (focus != nullptr && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
    SendMessageW(focus, BM_CLICK, 0, 0);
    return;
  }
  LRESULT default_id = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  WORD id = HIWORD(static_cast<uintptr_t>(default_id)) == DC_HASDEFID
                ? LOWORD(static_cast<uintptr_t>(default_id))
                : static_cast<WORD>(IDOK);
  HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

void dialog_key(HWND dialog, UINT message, WPARAM key, LPARAM flags) {
  HWND focus = GetFocus();
  if (!inside_dialog(dialog, focus)) focus = nullptr;
  LRESULT code = focus != nullptr ? SendMessageW(focus, WM_GETDLGCODE, key, 0) : 0;
  auto forward = [&] {
    if (focus != nullptr) SendMessageW(focus, message, key, flags);
  };
  if ((code & DLGC_WANTALLKEYS) != 0) {
    forward();
    return;
  }
  bool down = message == WM_KEYDOWN;
  switch (key) {
    case VK_ESCAPE:
      // With a menu bar, Back is the shell's hot key; without one it cancels.
      if (menus::menu_bar_of_parent(dialog) != nullptr) {
        SendMessageW(dialog, WM_HOTKEY, BackKeyHotKeyId,
                     MAKELPARAM(down ? 0 : MOD_KEYUP, static_cast<WORD>(VK_ESCAPE)));
      } else if (down) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      }
      return;
    case VK_RETURN:
      if (down) press_enter(dialog, focus, code);
      return;
    case VK_TAB:
      if ((code & DLGC_WANTTAB) != 0) break;
      if (down) move_focus(dialog, focus, false);
      return;
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
      if ((code & DLGC_WANTARROWS) != 0) break;
      if (down) move_focus(dialog, focus, key == VK_UP || key == VK_LEFT);
      return;
    default:
      break;
  }
  forward();
}

void dialog_character(HWND dialog, WPARAM character, LPARAM flags) {
  HWND focus = GetFocus();
  if (inside_dialog(dialog, focus)) SendMessageW(focus, WM_CHAR, character, flags);
}

void save_dialog_focus(HWND dialog) {
  auto state = dialog_state(dialog);
  HWND focus = GetFocus();
  if (state != nullptr && inside_dialog(dialog, focus)) state->focus = focus;
}

// A dialog that gets the focus, or becomes active, hands it to the control that had it;
// with none known, to the control that has it now, else to its first tab stop, as the
// platform's dialog manager does: focusing a dialog never leaves the keys without a control.
void restore_dialog_focus(HWND dialog) {
  auto state = dialog_state(dialog);
  if (state == nullptr) return;
  if (!inside_dialog(dialog, state->focus)) {
    HWND current = GetFocus();
    state->focus =
        inside_dialog(dialog, current) ? current : GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (!inside_dialog(dialog, state->focus)) return;
  }
  if (GetFocus() != state->focus) SetFocus(state->focus);
}

}  // namespace corv::window

using namespace corv::window;

HWND SetFocus(HWND window) {
  window = masked(window);
  if (window != nullptr && find_window(window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND previous = GetFocus();
  if (previous == window) return previous;
  focus_window = window;
  if (previous != nullptr) {
    call_window_procedure(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  }
  if (window != nullptr && focus_window == window) {
    call_window_procedure(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    scroll_to_control(window);
  }
  return previous;
}

HWND GetFocus() {
  if (focus_window != nullptr && find_window(focus_window) == nullptr) focus_window = nullptr;
  return focus_window;
}
