// The date and time picker in its time format: the device's short time format shown as
// fields (hour, minute, AM/PM) that the arrow keys and the stylus pick and change.
#include <algorithm>
#include <string>
#include <vector>

#include "base/time_picture.h"
#include "controls/control_paint.h"
#include "controls/controls.h"
#include "corv/controls.h"
#include "corv/locale_info.h"
#include "window/window_system.h"

namespace {

using corv::controls::Arrow;
using corv::controls::ControlFrameColour;
using corv::controls::ControlTextColour;
using corv::controls::DisabledTextColour;
using corv::controls::fill_arrow;
using corv::controls::fill_colour;
using corv::controls::fill_frame;
using corv::controls::HighlightColour;
using corv::controls::HighlightTextColour;
using corv::controls::scaled;

constexpr int TextMarginAt96Dpi = 3;
constexpr int PictureCapacity = 64;
constexpr int FieldTextCapacity = 32;
constexpr int NoField = -1;
constexpr const WCHAR* FallbackPicture = u"H:mm";

struct PickerState {
  SYSTEMTIME time{};     // the time shown; its date stays as DTM_SETSYSTEMTIME left it
  int picked = NoField;  // the picked field (0 = the first of the picture), or NoField
  int typed = -1;        // a first digit typed into the picked field, waiting for a second
  bool focused = false;  // it has the keyboard focus
  HFONT font = nullptr;  // WM_SETFONT's; null draws with the system font
};

// One run of the time picture as shown: a field (letter and run) or literal text, with
// its place across the control in pixels.
struct PickerElement {
  char16_t letter = 0;  // 0 for literal text
  std::u16string text;
  int left = 0;
  int right = 0;
  int field = NoField;  // which field it is, for the letters that can be changed
};

enum class FieldKind { hour, minute, second, marker, none };

FieldKind Picker_FieldKind(char16_t letter) {
  switch (letter) {
    case u'H':
    case u'h':
      return FieldKind::hour;
    case u'm':
      return FieldKind::minute;
    case u's':
      return FieldKind::second;
    case u't':
      return FieldKind::marker;
    default:
      return FieldKind::none;
  }
}

PickerState* Picker_GetState(HWND window) {
  return reinterpret_cast<PickerState*>(GetWindowLongW(window, 0));
}

bool Picker_HasArrows(HWND window) {
  return (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & DTS_UPDOWN) != 0;
}

// The device's short time picture, read at every use so that the picker follows the
// device's locale.
std::u16string Picker_Picture() {
  WCHAR picture[PictureCapacity] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTTIME, picture, PictureCapacity) == 0) {
    return FallbackPicture;
  }
  return picture;
}

std::u16string Picker_FieldText(const SYSTEMTIME& time, char16_t letter, int run) {
  std::u16string picture(static_cast<size_t>(run), letter);
  WCHAR text[FieldTextCapacity] = {};
  if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, picture.c_str(), text, FieldTextCapacity) ==
      0) {
    return std::u16string();
  }
  return text;
}

// The arrows' box at the right end: as wide as three quarters of the control's height.
RECT Picker_ArrowBox(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  if (!Picker_HasArrows(window)) return RECT{client.right, 0, client.right, client.bottom};
  int width = std::max<int>((client.bottom - client.top) * 3 / 4, scaled(8));
  return RECT{client.right - width, 0, client.right, client.bottom};
}

std::vector<PickerElement> Picker_Layout(const PickerState& state) {
  std::vector<PickerElement> elements;
  int fields = 0;
  corv::scan_picture(Picker_Picture(),
                     [&](char16_t letter, int run, const std::u16string& literal) {
                       PickerElement element;
                       element.letter = letter;
                       if (letter == 0) {
                         element.text = literal;
                       } else {
                         element.text = Picker_FieldText(state.time, letter, run);
                         if (Picker_FieldKind(letter) != FieldKind::none) element.field = fields++;
                       }
                       elements.push_back(std::move(element));
                     });
  int x = scaled(TextMarginAt96Dpi);
  for (PickerElement& element : elements) {
    element.left = x;
    element.right = x + corv::controls::text_size(state.font, element.text, element.text.size()).cx;
    x = element.right;
  }
  return elements;
}

int Picker_FieldCount(const PickerState& state) {
  int count = 0;
  for (const PickerElement& element : Picker_Layout(state)) {
    if (element.field != NoField) ++count;
  }
  return count;
}

char16_t Picker_FieldLetter(const PickerState& state, int field) {
  for (const PickerElement& element : Picker_Layout(state)) {
    if (element.field == field) return element.letter;
  }
  return 0;
}

void Picker_Redraw(HWND window) { InvalidateRect(window, nullptr, FALSE); }

void Picker_PaintArrows(HWND window, HDC context, COLORREF colour) {
  if (!Picker_HasArrows(window)) return;
  RECT box = Picker_ArrowBox(window);
  fill_colour(context, RECT{box.left, box.top, box.left + 1, box.bottom}, ControlFrameColour);
  int middle = (box.top + box.bottom) / 2;
  fill_arrow(context, RECT{box.left + 1, box.top, box.right, middle}, Arrow::up, colour);
  fill_arrow(context, RECT{box.left + 1, middle, box.right, box.bottom}, Arrow::down, colour);
}

void Picker_Paint(HWND window, PickerState* state, HDC context) {
  RECT client{};
  GetClientRect(window, &client);
  bool enabled = IsWindowEnabled(window) != FALSE;
  // The parent may colour the face as it colours an edit.
  corv::controls::fill_with_parent_colours(window, context, WM_CTLCOLOREDIT, client);
  fill_frame(context, client, ControlFrameColour, 1);
  if (state == nullptr) return;
  if (state->focused && state->picked == NoField) {
    RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    fill_frame(context, inner, HighlightColour, 1);
  }

  HGDIOBJ previous_font = state->font != nullptr ? SelectObject(context, state->font) : nullptr;
  TEXTMETRICW metrics{};
  GetTextMetricsW(context, &metrics);
  int top = (client.bottom - metrics.tmHeight) / 2;
  RECT text_area{1, 1, Picker_ArrowBox(window).left, client.bottom - 1};
  SetBkMode(context, TRANSPARENT);
  COLORREF colour = enabled ? ControlTextColour : DisabledTextColour;
  for (const PickerElement& element : Picker_Layout(*state)) {
    bool picked = state->focused && element.field != NoField && element.field == state->picked;
    if (picked) {
      RECT highlight{element.left - 1, client.top + 2, element.right + 1, client.bottom - 2};
      fill_colour(context, highlight, HighlightColour);
    }
    SetTextColor(context, picked ? HighlightTextColour : colour);
    ExtTextOutW(context, element.left, top, ETO_CLIPPED, &text_area, element.text.c_str(),
                static_cast<UINT>(element.text.size()), nullptr);
  }
  if (previous_font != nullptr) SelectObject(context, previous_font);
  Picker_PaintArrows(window, context, colour);
}

void Picker_OnPaint(HWND window, PickerState* state) {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  if (context == nullptr) return;
  Picker_Paint(window, state, context);
  EndPaint(window, &paint);
}

void Picker_NotifyChange(HWND window, const PickerState& state) {
  NMDATETIMECHANGE change{};
  change.nmhdr.hwndFrom = window;
  change.nmhdr.idFrom = static_cast<UINT_PTR>(GetWindowLongW(window, GWL_ID));
  change.nmhdr.code = DTN_DATETIMECHANGE;
  change.dwFlags = static_cast<DWORD>(GDT_VALID);
  change.st = state.time;
  SendMessageW(GetParent(window), WM_NOTIFY, change.nmhdr.idFrom,
               reinterpret_cast<LPARAM>(&change));
}

int wrapped(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

// Up (+1) or down (-1) on the picked field, wrapping within it.
void Picker_StepField(HWND window, PickerState* state, int direction) {
  if (state == nullptr || state->picked == NoField) return;
  state->typed = -1;
  SYSTEMTIME& time = state->time;
  constexpr int HoursPerDay = 24;
  constexpr int HalfDay = 12;
  constexpr int MinutesPerHour = 60;
  constexpr int SecondsPerMinute = 60;
  switch (Picker_FieldKind(Picker_FieldLetter(*state, state->picked))) {
    case FieldKind::hour:
      time.wHour = static_cast<WORD>(wrapped(time.wHour + direction, HoursPerDay));
      break;
    case FieldKind::minute:
      time.wMinute = static_cast<WORD>(wrapped(time.wMinute + direction, MinutesPerHour));
      break;
    case FieldKind::second:
      time.wSecond = static_cast<WORD>(wrapped(time.wSecond + direction, SecondsPerMinute));
      break;
    case FieldKind::marker:
      time.wHour = static_cast<WORD>(wrapped(time.wHour + HalfDay, HoursPerDay));
      break;
    case FieldKind::none:
      return;
  }
  Picker_Redraw(window);
  Picker_NotifyChange(window, *state);
}

void Picker_Pick(HWND window, PickerState* state, int field) {
  if (state == nullptr) return;
  state->typed = -1;
  if (state->picked == field) return;
  state->picked = field;
  Picker_Redraw(window);
}

// Right picks the next field and Left the previous one; from no field they pick the first
// or the last, and past either end no field is picked.
void Picker_MovePick(HWND window, PickerState* state, int direction) {
  if (state == nullptr) return;
  int count = Picker_FieldCount(*state);
  if (count == 0) return;
  int next = 0;
  if (state->picked == NoField) {
    next = direction > 0 ? 0 : count - 1;
  } else {
    next = state->picked + direction;
    if (next < 0 || next >= count) next = NoField;
  }
  Picker_Pick(window, state, next);
}

void Picker_KeyDown(HWND window, PickerState* state, WPARAM key) {
  if (state == nullptr || !IsWindowEnabled(window)) return;
  switch (key) {
    case VK_LEFT:
      Picker_MovePick(window, state, -1);
      break;
    case VK_RIGHT:
      Picker_MovePick(window, state, 1);
      break;
    case VK_UP:
      Picker_StepField(window, state, 1);
      break;
    case VK_DOWN:
      Picker_StepField(window, state, -1);
      break;
    case VK_RETURN:
      Picker_Pick(window, state, NoField);
      break;
    default:
      break;
  }
}

// A digit typed into the picked field (the first field when none is picked) sets it: a
// first digit alone, then with a second one when the two make a value of the field; once
// no further digit can follow, the next field is picked, so "0745" types 07:45.
void Picker_TypeDigit(HWND window, PickerState* state, int digit) {
  if (state == nullptr || !IsWindowEnabled(window)) return;
  if (state->picked == NoField) Picker_MovePick(window, state, 1);
  if (state->picked == NoField) return;
  char16_t letter = Picker_FieldLetter(*state, state->picked);
  FieldKind kind = Picker_FieldKind(letter);
  if (kind == FieldKind::marker || kind == FieldKind::none) return;
  bool twelve_hour = letter == u'h';
  int lowest = twelve_hour ? 1 : 0;
  int highest = kind == FieldKind::hour ? (twelve_hour ? 12 : 23) : 59;
  int value = digit;
  bool complete = false;
  if (state->typed >= 0 && state->typed * 10 + digit <= highest) {
    value = state->typed * 10 + digit;
    complete = true;
  } else if (digit * 10 > highest) {
    complete = true;  // no second digit can follow this one
  }
  state->typed = complete ? -1 : digit;
  if (value >= lowest) {
    SYSTEMTIME& time = state->time;
    switch (kind) {
      case FieldKind::hour:
        // The 12-hour field keeps the half of the day that the AM/PM field shows.
        time.wHour =
            static_cast<WORD>(twelve_hour ? value % 12 + (time.wHour >= 12 ? 12 : 0) : value);
        break;
      case FieldKind::minute:
        time.wMinute = static_cast<WORD>(value);
        break;
      default:
        time.wSecond = static_cast<WORD>(value);
        break;
    }
    Picker_Redraw(window);
    Picker_NotifyChange(window, *state);
  }
  if (complete && state->picked + 1 < Picker_FieldCount(*state)) {
    Picker_Pick(window, state, state->picked + 1);
  }
}

// Left, Right and typed digits always belong to the picker; Up, Down and Enter only while a
// field is picked, so that otherwise they move the focus and press the default button as usual.
LRESULT Picker_DialogCode(const PickerState* state, WPARAM key) {
  bool picking = state != nullptr && state->picked != NoField;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case VK_UP:
    case VK_DOWN:
      return (picking ? DLGC_WANTARROWS : 0) | DLGC_WANTCHARS;
    case VK_RETURN:
      return picking ? DLGC_WANTALLKEYS : DLGC_WANTCHARS;
    default:
      return DLGC_WANTCHARS;
  }
}

// A tap picks the field under it; one on the arrows steps the picked field (the first
// when none is picked): the upper arrow up, the lower one down.
void Picker_Tap(HWND window, PickerState* state, LPARAM lparam) {
  if (state == nullptr || !IsWindowEnabled(window)) return;
  SetFocus(window);
  int x = GET_X_LPARAM(lparam);
  int y = GET_Y_LPARAM(lparam);
  RECT box = Picker_ArrowBox(window);
  if (Picker_HasArrows(window) && x >= box.left) {
    if (state->picked == NoField) Picker_Pick(window, state, 0);
    Picker_StepField(window, state, y < (box.top + box.bottom) / 2 ? 1 : -1);
    return;
  }
  for (const PickerElement& element : Picker_Layout(*state)) {
    if (element.field != NoField && x >= element.left && x < element.right) {
      Picker_Pick(window, state, element.field);
      return;
    }
  }
}

void Picker_SetFocus(HWND window, PickerState* state, bool focused) {
  if (state == nullptr) return;
  state->focused = focused;
  state->typed = -1;
  if (!focused) state->picked = NoField;
  Picker_Redraw(window);
}

LRESULT Picker_GetSystemTime(const PickerState* state, SYSTEMTIME* time) {
  if (state == nullptr || time == nullptr) return GDT_ERROR;
  *time = state->time;
  return static_cast<LRESULT>(GDT_VALID);
}

// A time whose fields are out of range leaves the picker as it was.
LRESULT Picker_SetSystemTime(HWND window, PickerState* state, WPARAM flag, const SYSTEMTIME* time) {
  if (state == nullptr || time == nullptr || flag != GDT_VALID) return FALSE;
  FILETIME as_file_time{};
  SYSTEMTIME checked{};
  if (!SystemTimeToFileTime(time, &as_file_time) ||
      !FileTimeToSystemTime(&as_file_time, &checked)) {
    return FALSE;
  }
  state->time = checked;
  Picker_Redraw(window);
  return TRUE;
}

void Picker_Create(HWND window) {
  auto* state = new PickerState;
  GetLocalTime(&state->time);
  SetWindowLongW(window, 0, reinterpret_cast<LONG_PTR>(state));
}

LRESULT DateTimePickerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  PickerState* state = Picker_GetState(window);
  switch (message) {
    case WM_CREATE:
      Picker_Create(window);
      return 0;
    case WM_NCDESTROY:
      delete state;
      SetWindowLongW(window, 0, 0);
      return 0;
    case WM_PAINT:
      Picker_OnPaint(window, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting fills the whole control
    case WM_SETFONT:
      if (state != nullptr) state->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam) != 0) Picker_Redraw(window);
      return 0;
    case WM_GETFONT:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_ENABLE:
      Picker_Redraw(window);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Picker_SetFocus(window, state, message == WM_SETFOCUS);
      return 0;
    case WM_GETDLGCODE:
      return Picker_DialogCode(state, wparam);
    case WM_KEYDOWN:
      Picker_KeyDown(window, state, wparam);
      return 0;
    case WM_CHAR:
      if (wparam >= u'0' && wparam <= u'9')
        Picker_TypeDigit(window, state, static_cast<int>(wparam - u'0'));
      return 0;
    case WM_LBUTTONDOWN:
      Picker_Tap(window, state, lparam);
      return 0;
    case DTM_GETSYSTEMTIME:
      return Picker_GetSystemTime(state, reinterpret_cast<SYSTEMTIME*>(lparam));
    case DTM_SETSYSTEMTIME:
      return Picker_SetSystemTime(window, state, wparam,
                                  reinterpret_cast<const SYSTEMTIME*>(lparam));
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

namespace corv::controls {

void register_date_time_picker_class() {
  if (window::find_class(DATETIMEPICK_CLASSW) != nullptr) return;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DateTimePickerWindowProc;
  window_class.cbWndExtra = sizeof(LONG_PTR);
  window_class.lpszClassName = DATETIMEPICK_CLASSW;
  RegisterClassW(&window_class);
}

}  // namespace corv::controls
