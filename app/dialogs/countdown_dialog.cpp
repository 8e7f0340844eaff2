#include "app/dialogs/countdown_dialog.h"

#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/sound_chooser.h"
#include "app/dialogs/time_spinner.h"
#include "app/resources/countdown_dialog_ids.h"
#include "app/resources/dialog_ids.h"
#include "app/shell/fit_text.h"
#include "app/sound/path_file_name.h"
#include "app/sound/ring_dialogs.h"
#include "core/settings_store.h"
#include "corv/controls.h"
#include "corv/gdi.h"
#include "corv/text.h"

namespace {

constexpr WCHAR DefaultSoundText[] = u"<по умолчанию>";
constexpr WCHAR ZeroCountdownText[] = u"Время должно быть больше чем ноль";
constexpr WCHAR ErrorCaption[] = u"Error";

// The spinner's digit font, made at opening; null once deleted.
HFONT DigitFont = nullptr;

// Reached from the closing commands and again from WM_DESTROY; the null check and the reset make
// the second call do nothing rather than delete a dead handle.
void DeleteDigitFont() {
  if (DigitFont == nullptr) return;
  DeleteObject(DigitFont);
  DigitFont = nullptr;
}

void EndCountdownDialog(HWND dialog, INT_PTR result) {
  DeleteDigitFont();
  EndDialog(dialog, result);
}

// The file name of CountdownSound, shortened with "..." to the line's width.
void ShowSoundName(HWND dialog) {
  if (Settings.CountdownSound[0] == 0) {
    SetDlgItemTextW(dialog, CountdownSoundLineId, DefaultSoundText);
    return;
  }
  WCHAR name[MAX_PATH];
  PathFileName(Settings.CountdownSound, name, MAX_PATH);
  ShowFittedText(GetDlgItem(dialog, CountdownSoundLineId), name);
}

INT_PTR OnInitDialog(HWND dialog) {
  InitFullScreenDialog(dialog, MenuBarCountdown);
  DigitFont = CreateTimeSpinnerFont(dialog);
  // Whatever ran last time, the countdown offers half an hour.
  SetTimeSpinnerMinutes(dialog, CountdownOpeningMinutes);
  ShowSoundName(dialog);
  CheckDlgButton(dialog, CountdownKeepAwakeCheckId,
                 Settings.CountdownKeepAwake == 1 ? BST_CHECKED : BST_UNCHECKED);
  return FALSE;
}

// The chosen sound is the countdown's at once; cancelling the dialog keeps it.
void OnBrowse(HWND dialog) {
  ChooserWantsPlayLists = 0;
  if (OpenSoundChooser(dialog) == 1) {
    lstrcpynW(Settings.CountdownSound, ChosenSoundPath, MAX_PATH);
    WCHAR name[MAX_PATH];
    PathFileName(Settings.CountdownSound, name, MAX_PATH);
    SetDlgItemTextW(dialog, CountdownSoundLineId, name);
  }
  BringDialogToFront(dialog);
}

void OnTest(HWND dialog) {
  RunCountdownRingDialog(dialog);
  BringDialogToFront(dialog);
}

void OnStart(HWND dialog) {
  DWORD minutes = ReadTimeSpinnerMinutes(dialog);
  // The check comes before both stores, so a refused start leaves Settings untouched; an unchanged
  // 0:30 passes as 30.
  if (minutes == 0) {
    MessageBoxW(nullptr, ZeroCountdownText, ErrorCaption, MB_OK);
    return;
  }
  Settings.CountdownTime = minutes;
  Settings.CountdownKeepAwake =
      IsDlgButtonChecked(dialog, CountdownKeepAwakeCheckId) == BST_CHECKED ? TRUE : FALSE;
  EndCountdownDialog(dialog, CountdownStartCommand);
}

void OnCommand(HWND dialog, WORD id, WORD code) {
  // A true result means the spinner has dealt with the command, so the switch sees only the rest.
  if (TimeSpinnerClick(dialog, id, code)) return;
  switch (id) {
    case CountdownBrowseButtonId:
      if (code == BN_CLICKED) OnBrowse(dialog);
      return;
    case CountdownTestButtonId:
      if (code == BN_CLICKED) OnTest(dialog);
      return;
    case CountdownStartCommand:
      OnStart(dialog);
      return;
    // Enter sends IDOK: it closes the dialog without starting.
    case IDOK:
    case IDCANCEL:
      EndCountdownDialog(dialog, IDCANCEL);
      return;
    default:
      return;
  }
}

}  // namespace

INT_PTR CALLBACK CountdownDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_HOTKEY:
      PassBackKeyOn(message, wparam, lparam);
      return TRUE;
    // Covers a dialog destroyed without a closing command, which would otherwise leak the font.
    case WM_DESTROY:
      DeleteDigitFont();
      return FALSE;
    default:
      return FALSE;
  }
}
