#include "app/shell/fit_text.h"

#include "corv/text.h"

namespace {

constexpr WCHAR Ellipsis[] = u"...";
constexpr int EllipsisLength = 3;

}  // namespace

void FitTextToControl(HWND control, HFONT font, LPCWSTR text, LPWSTR result) {
  // 1.
  lstrcpynW(result, text, FitTextLongest + 1);
  const int length = lstrlenW(result);

  // 2. and 3.
  RECT client{};
  GetClientRect(control, &client);
  const LONG available = client.right - client.left;
  HDC context = GetDC(control);
  if (context == nullptr) return;
  HGDIOBJ previous = SelectObject(context, font);

  // 4. and 5.
  WCHAR working[FitTextLongest + EllipsisLength + 1];
  lstrcpyW(working, result);
  int kept = length;
  while (true) {
    SIZE size{};
    GetTextExtentExPointW(context, working, lstrlenW(working), 0, nullptr, nullptr, &size);
    if (size.cx <= available) break;
    --kept;
    if (kept <= 0) break;
    // Rebuilt from the uncut result, so "Alarm" is tried as "Alar...", then "Ala..."; the extra 1
    // is for the terminator.
    lstrcpynW(working, result, kept + 1);
    lstrcatW(working, Ellipsis);
  }

  // 6. and 7.
  if (previous != nullptr) SelectObject(context, previous);
  ReleaseDC(control, context);
  // At 0 nothing fitted or the text was empty, and result keeps its first copy.
  if (kept > 0) lstrcpyW(result, working);
}

void ShowFittedText(HWND control, LPCWSTR text) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  WCHAR fitted[FitTextLongest + 1];
  FitTextToControl(control, font, text, fitted);
  SetWindowTextW(control, fitted);
}
