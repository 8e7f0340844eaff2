// The colour dialog (template 328): sixteen buttons, each a block of its colour. Ends with
// the colour reference (0x00BBGGRR) of the button pressed, or 0 on cancel; none of the
// sixteen colours is 0.
#pragma once

#include "app/resources/general_settings_ids.h"
#include "corv/gdi.h"
#include "corv/window.h"

struct ColorTableRow {
  COLORREF Color;  // the colour the button shows and the dialog answers
  int ButtonId;
  HWND Button;   // looked up at each opening
  HBRUSH Brush;  // made at each opening, deleted when the dialog ends
};

extern ColorTableRow ColorTable[ColorButtonCount];

INT_PTR CALLBACK ColorDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
