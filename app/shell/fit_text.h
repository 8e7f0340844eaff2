// Shortening a text with "..." until it fits a control.
#pragma once

#include "corv/gdi.h"
#include "corv/window.h"

// Texts longer than this many characters are taken shortened to it.
constexpr int FitTextLongest = 260;

// Writes into result (room for FitTextLongest characters and the terminator) the text,
// or its first characters followed by "..." when the whole does not fit the control's
// client width in the font. When not even one character and "..." fit, the whole text.
void FitTextToControl(HWND control, HFONT font, LPCWSTR text, LPWSTR result);

// Sets the control's text to the text fitted to it in the control's own font.
void ShowFittedText(HWND control, LPCWSTR text);
