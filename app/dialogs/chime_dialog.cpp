#include "app/dialogs/chime_dialog.h"

#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/sound_chooser.h"
#include "app/resources/chime_dialog_ids.h"
#include "app/resources/dialog_ids.h"
#include "app/shell/fit_text.h"
#include "app/shell/program_state.h"
#include "app/sound/path_file_name.h"
#include "app/sound/sound.h"
#include "core/settings_store.h"
#include "corv/controls.h"
#include "corv/files.h"
#include "corv/text.h"

namespace {

constexpr WCHAR DefaultChimeSound[] = u"CBell.wav";
constexpr WCHAR DefaultSoundText[] = u"<по умолчанию>";
constexpr WCHAR BuiltInSoundFormat[] = u"%s\\sounds\\%s";
constexpr WCHAR NoSoundFormat[] = u"Невозможно найти файл  %s. Выбирите поддерживаемый тип файла..";
constexpr WCHAR ErrorCaption[] = u"Error";
constexpr int MessageCapacity = 2 * MAX_PATH;
// The test gives the sound at most this many looks, this far apart (about 4.2 s).
constexpr int TestPolls = 21;
constexpr DWORD TestPollWait = 200;

bool FileExists(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

void BuiltInChimePath(LPWSTR path) {
  wnsprintfW(path, MAX_PATH, BuiltInSoundFormat, Settings.InstallDir, DefaultChimeSound);
}

// The file name of ChimeSound, shortened with "..." to the line's width when fit is set.
void ShowSoundName(HWND dialog, bool fit) {
  HWND line = GetDlgItem(dialog, ChimeSoundLineId);
  if (Settings.ChimeSound[0] == 0) {
    SetWindowTextW(line, DefaultSoundText);
    return;
  }
  WCHAR name[MAX_PATH];
  PathFileName(Settings.ChimeSound, name, MAX_PATH);
  if (!fit) {
    SetWindowTextW(line, name);
    return;
  }
  ShowFittedText(line, name);
}

INT_PTR OnInitDialog(HWND dialog) {
  InitFullScreenDialog(dialog, MenuBarOkCancel);
  ShowSoundName(dialog, true);
  CheckDlgButton(dialog, ChimeOnCheckId, Settings.Chime == 1 ? BST_CHECKED : BST_UNCHECKED);
  return FALSE;
}

void OnBrowse(HWND dialog) {
  ChooserWantsPlayLists = 0;
  if (OpenSoundChooser(dialog) == IDOK) {
    lstrcpynW(Settings.ChimeSound, ChosenSoundPath, MAX_PATH);
    ShowSoundName(dialog, false);
  }
  BringDialogToFront(dialog);
}

// Plays the chime once, whether or not it is switched on; a chosen sound that is gone
// falls back to the built-in one, and only a missing built-in one is told to the user.
void OnTest(HWND dialog) {
  WCHAR path[MAX_PATH];
  bool chosen =
      Settings.ChimeSound[0] != 0 && lstrcmpW(Settings.ChimeSound, DefaultChimeSound) != 0;
  if (chosen) {
    lstrcpynW(path, Settings.ChimeSound, MAX_PATH);
  } else {
    BuiltInChimePath(path);
  }
  if (!FileExists(path)) BuiltInChimePath(path);
  if (!FileExists(path)) {
    WCHAR text[MessageCapacity];
    wnsprintfW(text, MessageCapacity, NoSoundFormat, path);
    MessageBoxW(MainWindow, text, ErrorCaption, MB_OK | MB_ICONERROR);
    BringDialogToFront(dialog);
    return;
  }
  ChimePlay(path);
  // A short sound ends the test as soon as it has played; a long one is cut off.
  for (int polls = TestPolls; ChimeEnded.load() == 0 && polls > 0; --polls) Sleep(TestPollWait);
  if (ChimeEnded.load() == 0) ChimeStop();
  ChimeClose();
  SoundSystemClose();
  BringDialogToFront(dialog);
}

void OnOk(HWND dialog) {
  Settings.Chime = IsDlgButtonChecked(dialog, ChimeOnCheckId) == BST_CHECKED ? TRUE : FALSE;
  EndDialog(dialog, IDOK);
}

}  // namespace

INT_PTR CALLBACK ChimeDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case ChimeBrowseButtonId:
          OnBrowse(dialog);
          return TRUE;
        case ChimeTestButtonId:
          OnTest(dialog);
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
