// FolderBrowserDialog: picking a music folder for the sleep player from the tree of folders
// that ScanMusicFolders finds.
#include "app/dialogs/folder_browser.h"

#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/folder_tree.h"
#include "app/resources/bitmap_ids.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/folder_browser_ids.h"
#include "app/shell/program_state.h"
#include "app/shell/wait_cursor.h"
#include "corv/controls.h"
#include "corv/resources.h"
#include "corv/shell_ui.h"
#include "corv/text.h"

WCHAR ChosenFolderPath[MAX_PATH] = {};

namespace {

constexpr int ImageWidth = 16;  // pixels
constexpr int ImageHeight = 15;
constexpr int ImageOpenFolder = 0;
constexpr int ImageClosedFolder = 1;
constexpr COLORREF ImageTransparent = RGB(0, 255, 0);

// The open browser's state; one browser is open at a time.
struct BrowserState {
  HWND menuBar;      // the soft keys, whose "Выбрать" waits for a selection
  HWND treeView;     // control FolderTreeId
  FolderNode* tree;  // the scan's folders; released when the dialog ends
};
BrowserState Browser = {nullptr, nullptr, nullptr};

// The tree view never destroys its image list: it is taken out and destroyed here.
void ReleaseTreeAndImages() {
  FolderTreeFree(Browser.tree);
  Browser.tree = nullptr;
  if (Browser.treeView == nullptr) return;
  auto images = reinterpret_cast<HIMAGELIST>(
      SendMessageW(Browser.treeView, TVM_SETIMAGELIST, TVSIL_NORMAL, 0));
  if (images != nullptr) ImageList_Destroy(images);
}

void EnableChoose(bool enable) {
  if (Browser.menuBar != nullptr) {
    SendMessageW(Browser.menuBar, TB_ENABLEBUTTON, CommandChoose, enable ? TRUE : FALSE);
  }
}

void SetItemImage(HWND treeView, HTREEITEM item, int image) {
  TVITEMW change{};
  change.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  change.hItem = item;
  change.iImage = image;
  change.iSelectedImage = image;
  SendMessageW(treeView, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
}

// The item's text into text; false when there is no such item.
bool ItemText(HWND treeView, HTREEITEM item, WCHAR (&text)[MAX_PATH]) {
  text[0] = 0;
  TVITEMW read{};
  read.mask = TVIF_HANDLE | TVIF_TEXT;
  read.hItem = item;
  read.pszText = text;
  read.cchTextMax = MAX_PATH;
  return SendMessageW(treeView, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)) != 0;
}

HTREEITEM ParentItem(HWND treeView, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(treeView, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
}

// The folder's path from the item's text and those of the items above it, "\A\B\C";
// false when there is no such item or the path would not fit.
bool ItemPath(HWND treeView, HTREEITEM item, WCHAR (&path)[MAX_PATH]) {
  if (!ItemText(treeView, item, path)) return false;
  for (HTREEITEM parent = ParentItem(treeView, item); parent != nullptr;
       parent = ParentItem(treeView, parent)) {
    WCHAR name[MAX_PATH];
    WCHAR below[MAX_PATH];
    if (!ItemText(treeView, parent, name)) return false;
    lstrcpyW(below, path);
    if (wnsprintfW(path, MAX_PATH, u"%s\\%s", name, below) !=
        lstrlenW(name) + 1 + lstrlenW(below)) {
      return false;
    }
  }
  WCHAR relative[MAX_PATH];
  lstrcpyW(relative, path);
  return wnsprintfW(path, MAX_PATH, u"\\%s", relative) == lstrlenW(relative) + 1;
}

void OnSelectionChanged(const NMTREEVIEWW& change) {
  WCHAR path[MAX_PATH];
  if (!ItemPath(Browser.treeView, change.itemNew.hItem, path)) return;
  lstrcpyW(ChosenFolderPath, path);
  EnableChoose(true);
}

// Open branches show an open folder.
void OnItemExpanding(const NMTREEVIEWW& change) {
  int image = change.action == TVE_COLLAPSE ? ImageClosedFolder : ImageOpenFolder;
  SetItemImage(Browser.treeView, change.itemNew.hItem, image);
}

void OnToggleSelected() {
  if (Browser.treeView == nullptr) return;
  LPARAM selected = SendMessageW(Browser.treeView, TVM_GETNEXTITEM, TVGN_CARET, 0);
  if (selected != 0) SendMessageW(Browser.treeView, TVM_EXPAND, TVE_TOGGLE, selected);
}

void OnChoose(HWND dialog) {
  if (ChosenFolderPath[0] == 0) return;
  ReleaseTreeAndImages();
  EndDialog(dialog, 1);
}

void OnCancel(HWND dialog) {
  ReleaseTreeAndImages();
  EndDialog(dialog, 2);
}

INT_PTR OnInitDialog(HWND dialog) {
  Browser = {InitFullScreenDialog(dialog, MenuBarChoose), GetDlgItem(dialog, FolderTreeId),
             nullptr};
  ChosenFolderPath[0] = 0;
  if (Browser.treeView != nullptr) FolderImageListInit(Browser.treeView);
  HCURSOR previous = ShowWaitCursor();
  Browser.tree = ScanMusicFolders(dialog);
  RestoreCursor(previous);
  if (Browser.treeView != nullptr) FolderTreeFill(Browser.treeView, TVI_ROOT, Browser.tree);
  EnableChoose(false);
  SetForegroundWindow(dialog);
  if (Browser.treeView == nullptr) return TRUE;
  SetFocus(Browser.treeView);
  return FALSE;  // the focus is set
}

}  // namespace

bool FolderImageListInit(HWND treeView) {
  HIMAGELIST images = ImageList_Create(ImageWidth, ImageHeight, ILC_COLOR | ILC_MASK, 2, 0);
  if (images == nullptr) return false;
  HBITMAP folders = LoadBitmapW(ProgramInstance, MAKEINTRESOURCEW(BitmapFolderImages));
  bool added = folders != nullptr && ImageList_AddMasked(images, folders, ImageTransparent) != -1;
  if (folders != nullptr) DeleteObject(folders);
  if (!added || ImageList_GetImageCount(images) < 2) {
    ImageList_Destroy(images);
    return false;
  }
  SendMessageW(treeView, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  return true;
}

void FolderTreeFill(HWND treeView, HTREEITEM parent, const FolderNode* first) {
  for (const FolderNode* node = first; node != nullptr; node = node->Next) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    WCHAR name[MAX_PATH];
    lstrcpyW(name, node->Name);
    insert.item.pszText = name;
    insert.item.iImage = ImageClosedFolder;
    insert.item.iSelectedImage = ImageClosedFolder;
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageW(treeView, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (item != nullptr) FolderTreeFill(treeView, item, node->Child);
  }
}

INT_PTR OpenFolderBrowser(HWND owner, WORD templateId) {
  return RunDialogTemplate(templateId, owner, FolderBrowserDialog);
}

INT_PTR FolderBrowserDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          OnToggleSelected();
          return TRUE;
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
      if (header == nullptr || header->idFrom != FolderTreeId) return FALSE;
      const auto& change = *reinterpret_cast<const NMTREEVIEWW*>(lparam);
      if (header->code == TVN_SELCHANGEDW) OnSelectionChanged(change);
      if (header->code == TVN_ITEMEXPANDINGW) OnItemExpanding(change);
      return FALSE;
    }
    case WM_HOTKEY:
      // The tree has nothing for Back to erase: Back goes back, as cancel does.
      if (HIWORD(static_cast<uintptr_t>(lparam)) == VK_ESCAPE &&
          (LOWORD(static_cast<uintptr_t>(lparam)) & MOD_KEYUP) == 0) {
        OnCancel(dialog);
      }
      return TRUE;
    case WM_ACTIVATE:
      if (lparam == 0 && Browser.treeView != nullptr) SetFocus(Browser.treeView);
      return FALSE;
    case WM_DESTROY:
      // Ended some other way (its owner went): nothing may outlive the dialog.
      ReleaseTreeAndImages();
      Browser = {nullptr, nullptr, nullptr};
      return FALSE;
  }
  return FALSE;
}
