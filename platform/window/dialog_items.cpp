// The dialog item calls: controls by id, their texts and numbers, check boxes, the tab
// order and dialog units.
#include <algorithm>
#include <climits>
#include <string>

#include "corv/controls.h"
#include "window/dialog_manager.h"
#include "window/window_system.h"

namespace corv::window {
namespace {

// The capacity counts the terminating zero, so GetDlgItemInt accepts texts of at most 31
// characters, blanks included.
constexpr int NumberCapacity = 32;

bool is_blank(WCHAR character) { return character == u' ' || character == u'\t'; }

// WS_DISABLED is in the mask but not in the expected value, so it must be clear while the other
// two bits are set.
bool tab_stop(const Window& window) {
  return (window.style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE) &&
         !window.destroying;
}

}  // namespace
}  // namespace corv::window

using namespace corv::window;

// Looks at direct children only, in the order of the children list; when two share an id, the
// first one wins. The last error tells a bad dialog handle from a missing id.
HWND GetDlgItem(HWND dialog, int id) {
  Window* known = find_window(dialog);
  if (known != nullptr) {
    for (HWND child : known->children) {
      Window* control = find_window(child);
      if (control != nullptr && static_cast<int>(control->id) == id) return child;
    }
  }
  SetLastError(known == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

// A window without a parent answers 0, as an unknown handle does, and neither sets the last error
// here.
int GetDlgCtrlID(HWND control) {
  Window* known = find_window(control);
  return known != nullptr && known->parent != nullptr ? static_cast<int>(known->id) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int capacity) {
  // Emptied before the lookup, so a caller that ignores the result reads an empty string when the
  // control is missing.
  if (text != nullptr && capacity > 0) text[0] = 0;
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return 0;
  return static_cast<UINT>(GetWindowTextW(control, text, capacity));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  // The same 32 bits give different texts: 0xFFFFFFFF is written as -1 when signed and as
  // 4294967295 when not.
  std::string digits = is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

// A result of 0 may be a real zero or a failure; only translated tells them apart, and it stays
// FALSE until every check has passed. A minus sign is accepted only when is_signed is set, and a
// text with something after the number, such as 12a, fails.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  if (translated != nullptr) *translated = FALSE;
  WCHAR text[NumberCapacity] = {};
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return 0;
  // A text longer than any number is no number.
  if (GetWindowTextLengthW(control) >= NumberCapacity) return 0;
  GetWindowTextW(control, text, NumberCapacity);
  const WCHAR* at = text;
  while (is_blank(*at)) ++at;
  bool negative = false;
  if (is_signed && *at == u'-') {
    negative = true;
    ++at;
  }
  uint64_t value = 0;
  const WCHAR* digits = at;
  while (*at >= u'0' && *at <= u'9') {
    value = value * 10 + static_cast<uint64_t>(*at - u'0');
    // Tested after each digit, so value is at most 4294967295 before the next multiplication and
    // the 64-bit sum cannot overflow, however many digits follow.
    if (value > UINT_MAX) return 0;
    ++at;
  }
  while (is_blank(*at)) ++at;
  if (at == digits || *at != 0) return 0;
  if (is_signed) {
    // The negative range reaches one further: -2147483648 is accepted, while 2147483648 is not.
    uint64_t limit = negative ? uint64_t{INT_MAX} + 1 : uint64_t{INT_MAX};
    if (value > limit) return 0;
  }
  if (translated != nullptr) *translated = TRUE;
  // Negated in 64 bits because 2147483648 does not fit an int. The caller gets the two's
  // complement bits, so -1 comes back as 0xFFFFFFFF.
  if (negative) return static_cast<UINT>(-static_cast<int64_t>(value));
  return static_cast<UINT>(value);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SendMessageW(control, message, wparam, lparam) : 0;
}

// TRUE means only that the control exists; its answer to BM_SETCHECK is not looked at.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

// The range includes both ends, and children outside it keep their state. A check_id outside the
// range leaves every button in the range unchecked.
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id) {
  Window* known = find_window(dialog);
  if (known == nullptr) return FALSE;
  // A copy, because SendMessageW runs window procedures, which may create or destroy children and
  // so change the list during the loop.
  std::vector<HWND> children = known->children;
  for (HWND child : children) {
    int id = GetDlgCtrlID(child);
    if (id < first_id || id > last_id) continue;
    SendMessageW(child, BM_SETCHECK, id == check_id ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

// The search wraps round and tries the given control last, so a lone tab stop is its own
// successor. A control that is not a direct child counts as none, and the search then begins at
// the first or last child.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL backwards) {
  Window* known = find_window(dialog);
  if (known == nullptr) return nullptr;
  const std::vector<HWND>& children = known->children;
  auto count = static_cast<int>(children.size());
  if (count == 0) return nullptr;
  int start = -1;
  if (control != nullptr) {
    auto found = std::find(children.begin(), children.end(), masked(control));
    if (found != children.end()) start = static_cast<int>(found - children.begin());
  }
  int step = backwards ? -1 : 1;
  // Placed one step before the wanted start. With 5 children and no control, forwards begins at 4
  // and steps to 0; backwards begins at 0 and steps to 4.
  int at = start >= 0 ? start : (backwards ? 0 : count - 1);
  for (int tried = 0; tried < count; ++tried) {
    // Adding count keeps the sum from going negative when stepping back from 0, where % would give
    // a negative index.
    at = (at + step + count) % count;
    Window* candidate = find_window(children[static_cast<size_t>(at)]);
    if (candidate != nullptr && tab_stop(*candidate)) return candidate->handle;
  }
  return nullptr;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  std::shared_ptr<DialogState> state = dialog_state(dialog);
  if (state == nullptr || rect == nullptr) return FALSE;
  // Rounds to the nearest pixel, halves away from zero: with a base of 6 and 4 units, 7 gives 42 /
  // 4 = 10.5 and becomes 11, and -7 becomes -11. The product is 64-bit so that large coordinates
  // do not overflow.
  auto map = [](LONG value, int base, int units) {
    int64_t product = int64_t{value} * base;
    return static_cast<LONG>(product >= 0 ? (product + units / 2) / units
                                          : (product - units / 2) / units);
  };
  rect->left = map(rect->left, state->base_x, 4);
  rect->right = map(rect->right, state->base_x, 4);
  rect->top = map(rect->top, state->base_y, 8);
  rect->bottom = map(rect->bottom, state->base_y, 8);
  return TRUE;
}
