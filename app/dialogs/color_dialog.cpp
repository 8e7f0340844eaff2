#include "app/dialogs/color_dialog.h"

#include "app/dialogs/dialog_frame.h"
#include "app/resources/dialog_ids.h"

// In button order: four rows of four, left to right, top to bottom.
ColorTableRow ColorTable[ColorButtonCount] = {
    {0x231BEC, 1091, nullptr, nullptr}, {0x2165F2, 1092, nullptr, nullptr},
    {0x1C94F7, 1093, nullptr, nullptr}, {0x00F2FF, 1094, nullptr, nullptr},
    {0x3FC68D, 1095, nullptr, nullptr}, {0x49B538, 1096, nullptr, nullptr},
    {0x50A600, 1097, nullptr, nullptr}, {0x9DA900, 1098, nullptr, nullptr},
    {0xEFAE00, 1099, nullptr, nullptr}, {0xBC7100, 1100, nullptr, nullptr},
    {0x8F2691, 1101, nullptr, nullptr}, {0x8C00EC, 1102, nullptr, nullptr},
    {0x5A12ED, 1103, nullptr, nullptr}, {0xC8C8C8, 1104, nullptr, nullptr},
    {0x505050, 1105, nullptr, nullptr}, {0xFFFFFF, 1106, nullptr, nullptr},
};

namespace {

// The brushes of this showing are still to be deleted.
bool HoldingBrushes = false;

void MakeBrushes(HWND dialog) {
  for (ColorTableRow& row : ColorTable) {
    row.Brush = CreateSolidBrush(row.Color);
    row.Button = GetDlgItem(dialog, row.ButtonId);
  }
  HoldingBrushes = true;
}

// Safe to call twice: the dialog may end by a command and then be destroyed.
void DeleteBrushes() {
  if (!HoldingBrushes) return;
  HoldingBrushes = false;
  for (ColorTableRow& row : ColorTable) {
    if (row.Brush != nullptr) DeleteObject(row.Brush);
    row.Brush = nullptr;
    row.Button = nullptr;
  }
}

const ColorTableRow* RowOfButton(HWND button) {
  if (button == nullptr) return nullptr;
  for (const ColorTableRow& row : ColorTable) {
    if (row.Button == button) return &row;
  }
  return nullptr;
}

const ColorTableRow* RowOfId(int id) {
  for (const ColorTableRow& row : ColorTable) {
    if (row.ButtonId == id) return &row;
  }
  return nullptr;
}

void End(HWND dialog, COLORREF result) {
  DeleteBrushes();
  EndDialog(dialog, static_cast<INT_PTR>(result));
}

// Each of the sixteen buttons shows as a block of its colour; others keep their colours.
INT_PTR OnButtonColour(HDC context, HWND button) {
  const ColorTableRow* row = RowOfButton(button);
  if (row == nullptr) return FALSE;
  SetBkColor(context, row->Color);
  return reinterpret_cast<INT_PTR>(row->Brush);
}

}  // namespace

INT_PTR CALLBACK ColorDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      InitFullScreenDialog(dialog, MenuBarColor);
      MakeBrushes(dialog);
      return FALSE;
    case WM_CTLCOLORBTN:
      return OnButtonColour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_COMMAND: {
      WORD id = LOWORD(wparam);
      if (const ColorTableRow* row = RowOfId(id)) {
        End(dialog, row->Color);
        return TRUE;
      }
      if (id == IDOK || id == IDCANCEL) {
        End(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_HOTKEY:
      PassBackKeyOn(message, wparam, lparam);
      return FALSE;
    case WM_DESTROY:
      DeleteBrushes();
      return FALSE;
    default:
      return FALSE;
  }
}
