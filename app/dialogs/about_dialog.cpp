#include "app/dialogs/about_dialog.h"

#include "app/dialogs/dialog_frame.h"
#include "app/resources/dialog_ids.h"

INT_PTR CALLBACK AboutDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      InitFullScreenDialog(dialog, MenuBarAbout);
      return FALSE;
    case WM_COMMAND:
      // OK and cancel (Back) both close it, and the result is the same.
      if (LOWORD(wparam) != IDOK && LOWORD(wparam) != IDCANCEL) return FALSE;
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_HOTKEY:
      PassBackKeyOn(message, wparam, lparam);
      return FALSE;
    default:
      return FALSE;
  }
}
