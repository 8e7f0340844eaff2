// The shell's dialog calls: full-screen dialogs and the Back key.
#include "corv/shell_ui.h"
#include "display/screen.h"
#include "window/dialog_manager.h"
#include "window/window_system.h"

using namespace corv::window;

// Succeeds without touching the window when none of the sizing flags is given. Any of them resizes
// the dialog to the client area of the current layout.
BOOL SHInitDialog(SHINITDLGINFO* info) {
  if (info == nullptr || (info->dwMask & SHIDIM_FLAGS) == 0 ||
      dialog_state(info->hDlg) == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  constexpr DWORD Sizing = SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR;
  if ((info->dwFlags & Sizing) == 0) return TRUE;
  corv::display::ScreenLayout layout = corv::display::current_layout();
  RECT area = layout.client_area();
  // Only the bottom edge moves, to the full height of the layout; the top stays where the client
  // area begins.
  if ((info->dwFlags & SHIDIF_FULLSCREENNOMENUBAR) != 0) area.bottom = layout.height;
  return SetWindowPos(info->hDlg, nullptr, area.left, area.top, area.right - area.left,
                      area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Takes the lparam that dialog_key packs for WM_HOTKEY: modifiers in the low word, the key in the
// high word. Other messages and keys are ignored.
void SHSendBackToFocusWindow(UINT message, WPARAM /*wparam*/, LPARAM lparam) {
  if (message != WM_HOTKEY || HIWORD(static_cast<uintptr_t>(lparam)) != VK_ESCAPE) return;
  HWND focus = GetFocus();
  // With nothing focused Back does nothing here.
  if (focus == nullptr) return;
  if ((LOWORD(static_cast<uintptr_t>(lparam)) & MOD_KEYUP) != 0) {
    SendMessageW(focus, WM_KEYUP, VK_BACK, 0);
    return;
  }
  // The character is sent explicitly, because a key message that is sent, not queued, does not
  // pass through TranslateMessage.
  SendMessageW(focus, WM_KEYDOWN, VK_BACK, 1);
  SendMessageW(focus, WM_CHAR, VK_BACK, 1);
}
