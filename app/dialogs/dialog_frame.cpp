#include "app/dialogs/dialog_frame.h"

#include "app/shell/program_state.h"
#include "corv/resources.h"
#include "corv/shell_ui.h"

HWND InitFullScreenDialog(HWND dialog, UINT menu_bar) {
  SHINITDLGINFO full_screen{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  SHInitDialog(&full_screen);
  SHMENUBARINFO bar{};
  bar.cbSize = SHMENUBARINFO_HANDHELD_SIZE;
  bar.hwndParent = dialog;
  bar.nToolBarId = menu_bar;
  bar.hInstRes = ProgramInstance;
  if (!SHCreateMenuBar(&bar)) return nullptr;
  return bar.hwndMB;
}

void BringDialogToFront(HWND dialog) {
  SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(dialog);
}

void PassBackKeyOn(UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_HOTKEY carries the virtual key in the high word of lparam and the modifiers in the low
  // word; other keys are dropped here.
  if (HIWORD(static_cast<uintptr_t>(lparam)) == VK_ESCAPE) {
    SHSendBackToFocusWindow(message, wparam, lparam);
  }
}

INT_PTR RunDialogTemplate(WORD template_id, HWND owner, DLGPROC procedure) {
  HRSRC found = FindResourceW(ProgramInstance, MAKEINTRESOURCEW(template_id), RT_DIALOG);
  if (found == nullptr) return -1;
  auto dialogTemplate =
      static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(ProgramInstance, found)));
  if (dialogTemplate == nullptr) return -1;
  return DialogBoxIndirectParamW(ProgramInstance, dialogTemplate, owner, procedure, 0);
}
