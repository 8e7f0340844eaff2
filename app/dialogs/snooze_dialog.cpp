/*
 * Lets the user edit the snooze time through the shared spinner. Opening puts the stored minutes
 * into the fields, button clicks go to the spinner, and OK reads the fields back. Settings is
 * written on OK alone, so cancel has nothing to undo.
 */
#include "app/dialogs/snooze_dialog.h"

#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/time_spinner.h"
#include "app/resources/dialog_ids.h"
#include "core/settings_store.h"
#include "corv/gdi.h"

namespace {

constexpr WCHAR ZeroSnoozeText[] =
    u"A snooze time of zero minutes is not valid.  The snooze time has been reset to 5 minutes.";
constexpr WCHAR ZeroSnoozeCaption[] = u"Set Snooze Time";

// The spinner's digit font, made at opening; null once deleted.
HFONT DigitFont = nullptr;

// Reached from OK, cancel and WM_DESTROY. The null left behind makes a later call do nothing, so
// the font is deleted once.
void DeleteDigitFont() {
  if (DigitFont == nullptr) return;
  DeleteObject(DigitFont);
  DigitFont = nullptr;
}

INT_PTR OnInitDialog(HWND dialog) {
  DigitFont = CreateTimeSpinnerFont(dialog);
  InitFullScreenDialog(dialog, MenuBarOkCancel);
  SetTimeSpinnerMinutes(dialog, Settings.SnoozeTime);
  SetFocus(dialog);
  return TRUE;
}

void OnOk(HWND dialog) {
  Settings.SnoozeTime = ReadTimeSpinnerMinutes(dialog);
  if (Settings.SnoozeTime == 0) {
    MessageBoxW(dialog, ZeroSnoozeText, ZeroSnoozeCaption, MB_OK | MB_ICONWARNING);
    Settings.SnoozeTime = ZeroSnoozeReplacement;
  }
  DeleteDigitFont();
  EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, WORD id, WORD code) {
  // True means the id belonged to a spinner button, so it can be neither OK nor cancel.
  if (TimeSpinnerClick(dialog, id, code)) return;
  if (id == IDOK) {
    OnOk(dialog);
  } else if (id == IDCANCEL) {
    DeleteDigitFont();
    EndDialog(dialog, IDCANCEL);
  }
}

}  // namespace

INT_PTR CALLBACK SnoozeDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_HOTKEY:
      PassBackKeyOn(message, wparam, lparam);
      return TRUE;
    case WM_DESTROY:
      // Frees the font when the window goes away without OK or cancel.
      DeleteDigitFont();
      return FALSE;
    default:
      return FALSE;
  }
}
