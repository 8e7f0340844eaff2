// SoundChooserDialog: picking one sound file or playlist from what ScanForSounds finds.
#include "app/dialogs/sound_chooser.h"

#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/sound_chooser_scan.h"
#include "app/resources/bitmap_ids.h"
#include "app/resources/dialog_ids.h"
#include "app/shell/program_state.h"
#include "app/shell/wait_cursor.h"
#include "app/sound/path_file_name.h"
#include "corv/controls.h"
#include "corv/resources.h"
#include "corv/shell_ui.h"
#include "corv/text.h"

BYTE ChooserWantsPlayLists = 0;
WCHAR ChosenSoundPath[MAX_PATH] = {};

namespace {

constexpr int ChooserListId = 1089;
constexpr int ColumnWidth = 240;  // pixels
constexpr int IconSize = 16;

// The open chooser's state; one chooser is open at a time.
struct ChooserState {
  HWND listView;         // the list of found files
  PlayListEntry* found;  // the scan's list, each item's data; released when the dialog ends
};
ChooserState Chooser = {nullptr, nullptr};

void ReleaseFound() {
  PlayListFree(Chooser.found);
  Chooser.found = nullptr;
}

HWND CreateFileList(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  HWND listView = CreateWindowExW(
      0, WC_LISTVIEW, u"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LVS_REPORT | LVS_SINGLESEL |
          LVS_SORTASCENDING | LVS_NOCOLUMNHEADER,
      0, 0, client.right - client.left, client.bottom - client.top, dialog,
      reinterpret_cast<HMENU>(static_cast<intptr_t>(ChooserListId)), ProgramInstance, nullptr);
  if (listView == nullptr) return nullptr;
  LRESULT extended = SendMessageW(listView, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, extended | LVS_EX_FULLROWSELECT);
  return listView;
}

void InsertColumn(HWND listView) {
  WCHAR title[16];
  lstrcpynW(title, ChooserWantsPlayLists ? u"Плейлисты" : u"Звуки", 16);
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  column.fmt = LVCFMT_LEFT;
  column.cx = ColumnWidth;
  column.pszText = title;
  if (SendMessageW(listView, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)) == -1) {
    MessageBoxW(nullptr, u"Failed to insert column", u"Error", MB_OK | MB_ICONWARNING);
  }
}

// Image 0 marks a file under the documents folder, image 1 one on a card.
void SetIcons(HWND listView) {
  HBITMAP icons = LoadBitmapW(ProgramInstance, MAKEINTRESOURCEW(BitmapChooserIcons));
  if (icons == nullptr) return;
  HIMAGELIST images = ImageList_Create(IconSize, IconSize, ILC_COLOR, 1, 1);
  if (images != nullptr) {
    ImageList_Add(images, icons, nullptr);
    SendMessageW(listView, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  }
  DeleteObject(icons);
}

void InsertFound(HWND listView) {
  int index = 0;
  for (PlayListEntry* entry = Chooser.found; entry != nullptr; entry = entry->Next, ++index) {
    WCHAR name[MAX_PATH];
    PathFileName(entry->Path, name, MAX_PATH);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = index;
    item.pszText = name;
    item.iImage = entry->OnCard;
    item.lParam = reinterpret_cast<LPARAM>(entry);
    SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
}

void SelectFirst(HWND listView) {
  SendMessageW(listView, LVM_SETSELECTIONMARK, 0, 0);
  LVITEMW state{};
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(listView, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
}

INT_PTR OnInitDialog(HWND dialog) {
  if (InitFullScreenDialog(dialog, MenuBarChoose) == nullptr) {
    EndDialog(dialog, -1);
    return TRUE;
  }
  Chooser.listView = CreateFileList(dialog);
  if (Chooser.listView == nullptr) return TRUE;
  InsertColumn(Chooser.listView);
  SetIcons(Chooser.listView);
  // The list view puts each item in its place by its text.
  HCURSOR previous = ShowWaitCursor();
  Chooser.found = ScanForSounds(dialog, ChooserWantsPlayLists != 0);
  InsertFound(Chooser.listView);
  RestoreCursor(previous);
  SelectFirst(Chooser.listView);
  SetForegroundWindow(dialog);
  SetFocus(Chooser.listView);
  return FALSE;  // the focus is set
}

// The item at the selection mark; nothing when there is none (an empty list).
void OnChoose(HWND dialog) {
  if (Chooser.listView == nullptr) return;
  LRESULT mark = SendMessageW(Chooser.listView, LVM_GETSELECTIONMARK, 0, 0);
  if (mark < 0) return;
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = static_cast<int>(mark);
  if (!SendMessageW(Chooser.listView, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return;
  auto* entry = reinterpret_cast<PlayListEntry*>(item.lParam);
  if (entry == nullptr) return;
  lstrcpynW(ChosenSoundPath, entry->Path, MAX_PATH);
  ReleaseFound();
  EndDialog(dialog, IDOK);
}

void OnCancel(HWND dialog) {
  ReleaseFound();
  EndDialog(dialog, IDCANCEL);
}

// The list view takes its image list away with it unless told otherwise; it is taken out
// first so that it is destroyed once.
void OnDestroy() {
  ReleaseFound();
  if (Chooser.listView == nullptr) return;
  auto images = reinterpret_cast<HIMAGELIST>(
      SendMessageW(Chooser.listView, LVM_SETIMAGELIST, LVSIL_SMALL, 0));
  if (images != nullptr) ImageList_Destroy(images);
  DestroyWindow(Chooser.listView);
  Chooser.listView = nullptr;
}

}  // namespace

INT_PTR OpenSoundChooser(HWND owner) {
  return RunDialogTemplate(DialogSoundChooser, owner, SoundChooserDialog);
}

INT_PTR SoundChooserDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
        case CommandChoose:
          OnChoose(dialog);
          return TRUE;
        case IDCANCEL:
          OnCancel(dialog);
          return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header != nullptr && header->idFrom == ChooserListId && header->code == NM_RETURN) {
        OnChoose(dialog);
        return TRUE;
      }
      return FALSE;
    }
    case WM_HOTKEY:
      // Back goes to the list, which has nothing to erase: it goes back, as cancel does.
      if (HIWORD(static_cast<uintptr_t>(lparam)) == VK_ESCAPE) {
        SHSendBackToFocusWindow(message, wparam, lparam);
        if ((LOWORD(static_cast<uintptr_t>(lparam)) & MOD_KEYUP) == 0) OnCancel(dialog);
      }
      return TRUE;
    case WM_ACTIVATE:
      if (lparam == 0 && Chooser.listView != nullptr) SetFocus(Chooser.listView);
      return FALSE;
    case WM_DESTROY:
      OnDestroy();
      return FALSE;
  }
  return FALSE;
}
