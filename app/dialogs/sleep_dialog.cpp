#include "app/dialogs/sleep_dialog.h"

#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/folder_browser.h"
#include "app/dialogs/sound_chooser.h"
#include "app/dialogs/time_spinner.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/sleep_dialog_ids.h"
#include "app/shell/fit_text.h"
#include "app/shell/program_state.h"
#include "app/shell/wait_cursor.h"
#include "app/sound/path_file_name.h"
#include "app/sound/play_list.h"
#include "app/sound/sleep_player.h"
#include "core/settings_store.h"
#include "corv/controls.h"
#include "corv/gdi.h"
#include "corv/shell_ui.h"
#include "corv/text.h"

namespace {

// The kind list's entries, in the order of the Sleep*Entry ids.
constexpr const WCHAR* KindEntries[] = {u"Папка", u"Файл", u"Плейлист"};

constexpr WCHAR FolderLabel[] = u"Папка:";
constexpr WCHAR FileLabel[] = u"Файл:";
constexpr WCHAR PlayListLabel[] = u"Плейлист:";
constexpr WCHAR NoSourceText[] = u"Не выбран звук";
constexpr WCHAR NothingPlayableText[] = u"Поддерживаемые файлы не найдены";
constexpr WCHAR ZeroTimeText[] = u"Время должно быть больше чем ноль";
constexpr WCHAR ProgramCaption[] = u"Corvane";
constexpr WCHAR ErrorCaption[] = u"Error";

// The dialog's soft-key bar, whose play key is enabled once there is a source.
HWND SoftKeyBar = nullptr;
// The spinner's digit font, made at opening; null once deleted.
HFONT DigitFont = nullptr;

void DeleteDigitFont() {
  if (DigitFont == nullptr) return;
  DeleteObject(DigitFont);
  DigitFont = nullptr;
}

void EndSleepDialog(HWND dialog, INT_PTR result) {
  DeleteDigitFont();
  EndDialog(dialog, result);
}

void EnablePlayKey(bool enable) {
  SendMessageW(SoftKeyBar, TB_ENABLEBUTTON, SleepPlayCommand, enable ? TRUE : FALSE);
}

// Any kind but a folder or a playlist reads as a file.
void ShowKindLabel(HWND dialog, LONG pathType) {
  LPCWSTR label = pathType == SleepPathFolder     ? FolderLabel
                  : pathType == SleepPathPlaylist ? PlayListLabel
                                                  : FileLabel;
  SetDlgItemTextW(dialog, SleepKindLabelId, label);
}

// The file name of SleepPath (a folder's own name), shortened with "..." to the line.
void ShowSourceName(HWND dialog) {
  WCHAR name[MAX_PATH];
  PathFileName(Settings.SleepPath, name, MAX_PATH);
  ShowFittedText(GetDlgItem(dialog, SleepSourceLineId), name);
}

// A chosen source is the sleep player's at once; cancelling the dialog keeps it.
void TakeSource(HWND dialog, LPCWSTR path, LONG pathType) {
  EnablePlayKey(true);
  lstrcpynW(Settings.SleepPath, path, MAX_PATH);
  ShowSourceName(dialog);
  Settings.SleepPathType = pathType;
  ShowKindLabel(dialog, pathType);
}

WORD FolderBrowserTemplate() {
  if (ScreenClass == -1) return DialogFolderBrowserLandscape;
  if (ScreenClass == 0) return DialogFolderBrowserSmall;
  return DialogFolderBrowserPortrait;
}

INT_PTR OnInitDialog(HWND dialog) {
  SoftKeyBar = InitFullScreenDialog(dialog, MenuBarSleep);
  DigitFont = CreateTimeSpinnerFont(dialog);
  SetTimeSpinnerMinutes(dialog, Settings.SleepTime);
  // The list always offers a folder first, whatever was chosen last time.
  for (LPCWSTR entry : KindEntries) {
    SendDlgItemMessageW(dialog, SleepKindListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  }
  SendDlgItemMessageW(dialog, SleepKindListId, LB_SETCURSEL, SleepKindFolderEntry, 0);
  ShowKindLabel(dialog, Settings.SleepPathType);
  if (Settings.SleepPath[0] != 0) {
    EnablePlayKey(true);
    ShowSourceName(dialog);
  } else {
    EnablePlayKey(false);
    SetDlgItemTextW(dialog, SleepSourceLineId, NoSourceText);
  }
  CheckDlgButton(dialog, SleepAfterTimeRadioId,
                 Settings.TimedSleep == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, SleepAtEndRadioId, Settings.TimedSleep == 0 ? BST_CHECKED : BST_UNCHECKED);
  return FALSE;
}

void ChooseFolder(HWND dialog) {
  if (OpenFolderBrowser(dialog, FolderBrowserTemplate()) != 1) return;
  TakeSource(dialog, ChosenFolderPath, SleepPathFolder);
}

void ChooseFile(HWND dialog) {
  ChooserWantsPlayLists = 0;
  if (OpenSoundChooser(dialog) != 1) return;
  TakeSource(dialog, ChosenSoundPath, SleepPathFile);
}

// A playlist is read once now, so that one without a single playable entry is refused
// before it is taken.
void ChoosePlayList(HWND dialog) {
  ChooserWantsPlayLists = 1;
  if (OpenSoundChooser(dialog) != 1) return;
  PlayListEntry* entries = ReadAsxPlayList(ChosenSoundPath);
  if (entries == nullptr) {
    MessageBoxW(dialog, NothingPlayableText, ProgramCaption, MB_OK | MB_ICONERROR);
    return;
  }
  PlayListFree(entries);
  TakeSource(dialog, ChosenSoundPath, SleepPathPlaylist);
}

void OnChoose(HWND dialog) {
  switch (SendDlgItemMessageW(dialog, SleepKindListId, LB_GETCURSEL, 0, 0)) {
    case SleepKindFolderEntry:
      ChooseFolder(dialog);
      break;
    case SleepKindFileEntry:
      ChooseFile(dialog);
      break;
    case SleepKindPlayListEntry:
      ChoosePlayList(dialog);
      break;
    default:
      return;
  }
  BringDialogToFront(dialog);
}

void OnPlay(HWND dialog) {
  // A large folder takes a while to scan.
  HCURSOR previous = ShowWaitCursor();
  SleepList = BuildSleepList(Settings.SleepPathType, Settings.SleepPath);
  RestoreCursor(previous);
  if (SleepList == nullptr) {
    MessageBoxW(dialog, NothingPlayableText, ProgramCaption, MB_OK | MB_ICONERROR);
    return;
  }
  DWORD minutes = ReadTimeSpinnerMinutes(dialog);
  if (minutes == 0) {
    // Nothing starts, so the list goes; the next press builds it again.
    PlayListFree(SleepList);
    SleepList = nullptr;
    MessageBoxW(nullptr, ZeroTimeText, ErrorCaption, MB_OK);
    return;
  }
  Settings.SleepTime = minutes;
  Settings.TimedSleep =
      IsDlgButtonChecked(dialog, SleepAfterTimeRadioId) == BST_CHECKED ? TRUE : FALSE;
  EndSleepDialog(dialog, SleepPlayCommand);
}

void OnCommand(HWND dialog, WORD id, WORD code) {
  if (TimeSpinnerClick(dialog, id, code)) return;
  switch (id) {
    case SleepChooseButtonId:
      if (code == BN_CLICKED) OnChoose(dialog);
      return;
    case SleepPlayCommand:
      OnPlay(dialog);
      return;
    // Enter sends IDOK: it closes the dialog without starting, as cancel does.
    case IDOK:
    case IDCANCEL:
      EndSleepDialog(dialog, IDOK);
      return;
    default:
      return;
  }
}

}  // namespace

INT_PTR CALLBACK SleepDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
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
      DeleteDigitFont();
      SoftKeyBar = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
