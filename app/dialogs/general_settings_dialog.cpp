#include "app/dialogs/general_settings_dialog.h"

#include <iterator>

#include "app/dialogs/color_dialog.h"
#include "app/dialogs/dialog_frame.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/general_settings_ids.h"
#include "app/shell/clock_face.h"
#include "app/shell/program_state.h"
#include "core/settings_store.h"
#include "corv/controls.h"
#include "corv/text.h"

namespace {

// The longest rings the user may choose, in minutes, in list order.
constexpr DWORD MaxTimeChoices[] = {1, 2, 5, 10, 15, 20, 30};
// What OK stores when the list yields no number.
constexpr DWORD FallbackMaxTime = 5;
constexpr int ChoiceTextCapacity = 260;

LRESULT SendItem(HWND dialog, int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendDlgItemMessageW(dialog, id, message, wparam, lparam);
}

// The entry whose number is MaxTime, else the first one.
int MaxTimeEntry(DWORD minutes) {
  for (int index = 0; index < static_cast<int>(std::size(MaxTimeChoices)); ++index) {
    if (MaxTimeChoices[index] == minutes) return index;
  }
  return 0;
}

// The number of the selected entry, FallbackMaxTime when there is none.
DWORD ChosenMaxTime(HWND dialog) {
  LRESULT selected = SendItem(dialog, MaxTimeListId, LB_GETCURSEL);
  if (selected == LB_ERR) return FallbackMaxTime;
  WCHAR text[ChoiceTextCapacity] = {};
  if (SendItem(dialog, MaxTimeListId, LB_GETTEXTLEN, static_cast<WPARAM>(selected)) >=
      ChoiceTextCapacity) {
    return FallbackMaxTime;
  }
  SendItem(dialog, MaxTimeListId, LB_GETTEXT, static_cast<WPARAM>(selected),
           reinterpret_cast<LPARAM>(text));
  long minutes = wcstol(text, nullptr, 10);
  return minutes > 0 ? static_cast<DWORD>(minutes) : FallbackMaxTime;
}

INT_PTR OnInitDialog(HWND dialog) {
  InitFullScreenDialog(dialog, MenuBarOkCancel);
  CheckDlgButton(dialog, TwentyFourHourCheckId,
                 Settings._24HourTime == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, InternetTimeCheckId,
                 Settings.ShowITime == 1 ? BST_CHECKED : BST_UNCHECKED);
  for (DWORD choice : MaxTimeChoices) {
    WCHAR text[8];
    wnsprintfW(text, static_cast<int>(std::size(text)), u"%d", static_cast<int>(choice));
    SendItem(dialog, MaxTimeListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendItem(dialog, MaxTimeListId, LB_SETCURSEL,
           static_cast<WPARAM>(MaxTimeEntry(Settings.MaxTime)));
  SetFocus(dialog);
  return FALSE;
}

// The face is made again in the new colour and drawn again behind the dialog, so it shows
// the colour as soon as the dialog is gone, even after cancel.
void OnChooseColor(HWND dialog) {
  INT_PTR colour = RunDialogTemplate(DialogColor, dialog, ColorDialog);
  if (colour <= 0) return;
  Settings.Color = static_cast<DWORD>(colour);
  FreeClockFace();
  LoadClockFace(ProgramInstance);
  InvalidateRect(MainWindow, nullptr, TRUE);
}

void OnOk(HWND dialog) {
  Settings._24HourTime =
      IsDlgButtonChecked(dialog, TwentyFourHourCheckId) == BST_CHECKED ? TRUE : FALSE;
  Settings.ShowIconFlag = FALSE;
  Settings.ShowITime =
      IsDlgButtonChecked(dialog, InternetTimeCheckId) == BST_CHECKED ? TRUE : FALSE;
  Settings.MaxTime = ChosenMaxTime(dialog);
  EndDialog(dialog, IDOK);
}

}  // namespace

INT_PTR CALLBACK GeneralSettingsDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case ChooseColorButtonId:
          OnChooseColor(dialog);
          return TRUE;
        case IDOK:
          OnOk(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_HOTKEY:
      PassBackKeyOn(message, wparam, lparam);
      return FALSE;
    default:
      return FALSE;
  }
}
