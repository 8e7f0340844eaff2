// Dialogs from templates: the dialog class, the making of a dialog and its controls in
// pixels, the modal loop, EndDialog and the dialog manager's default handling.
#include <algorithm>
#include <map>

#include "base/device.h"
#include "base/device_log.h"
#include "base/unicode.h"
#include "corv/controls.h"
#include "display/screen.h"
#include "gdi/font_face.h"
#include "gdi/gdi_objects.h"
#include "window/dialog_manager.h"
#include "window/menu_system.h"
#include "window/resource_lookup.h"
#include "window/window_system.h"

namespace corv::window {
namespace {

constexpr COLORREF DialogTextColour = RGB(0, 0, 0);
constexpr COLORREF DialogBackColour = RGB(255, 255, 255);
constexpr int PointsPerInch = 72;

// One entry per live dialog, added by create_dialog and removed by forget_dialog. The map is made
// on first use and never freed, so it stays usable while other static objects are destroyed at
// exit. Shared pointers let a caller such as run_dialog keep a state after its entry is gone.
std::map<HWND, std::shared_ptr<DialogState>>& dialog_states() {
  static auto* states = new std::map<HWND, std::shared_ptr<DialogState>>;
  return *states;
}

// value * numerator / denominator, rounded half away from zero, as the platform's MulDiv.
int multiply_divide(int value, int numerator, int denominator) {
  if (denominator == 0) return 0;
  // The product is taken in 64 bits because two ints multiplied can overflow 32.
  int64_t product = int64_t{value} * numerator;
  int64_t half = denominator / 2;
  // Integer division drops the fraction, so half the denominator is first added away from zero: 7
  // * 6 / 4 is (42 + 2) / 4 = 11 for 10.5, and -7 gives (-42 - 2) / 4 = -11.
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

// These messages are answered with a brush rather than TRUE or FALSE, so DialogWindowProc must
// pass the procedure's answer on as the result itself.
bool is_colour_message(UINT message) {
  return message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN || message == WM_CTLCOLORDLG ||
         message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
}

// The template's font: its face at its points on the device's dots per inch.
HFONT make_dialog_font(const DialogTemplate& dialog_template, bool* owned) {
  *owned = false;
  if ((dialog_template.style & DS_SETFONT) != 0 && dialog_template.font_name != nullptr) {
    LOGFONTW description{};
    // A negative height asks for the character height without internal leading, which is what a
    // point size measures. At 96 dots per inch, 9 points give 9 * 96 / 72 = 12, so -12.
    description.lfHeight =
        -multiply_divide(dialog_template.font_points, device_config().dots_per_inch, PointsPerInch);
    description.lfWeight = FW_NORMAL;
    std::u16string_view face(dialog_template.font_name);
    // A long face name is cut to leave one character free. The structure was zeroed, so that last
    // character terminates the name.
    std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1),
                description.lfFaceName);
    if (HFONT made = CreateFontIndirectW(&description)) {
      *owned = true;
      return made;
    }
  }
  // The stock font is also the fallback when the template's font cannot be made. It is not owned,
  // so owned stays false and forget_dialog leaves it alone.
  return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// A quarter of the average character width and an eighth of the height are a dialog unit,
// as GetTextMetricsW tells them. Read off the face itself: the text metrics would also
// measure the widest character, which loads every printable glyph (over a millisecond,
// between an alarm's wait and its ring).
void measure_base_units(HFONT font, DialogState& state) {
  const gdi::Font* found = gdi::find_object_of<gdi::Font>(font, gdi::ObjectKind::font);
  if (found == nullptr || found->face == nullptr) return;
  state.base_x = std::max(found->face->average_width(), 1);
  state.base_y = std::max(found->face->height(), 1);
}

// With base units of 8 by 16, x = 10 becomes 10 * 8 / 4 = 20 pixels and y = 5 becomes 5 * 16 / 8 =
// 10. Sizes are rounded on their own and then added to the corner, so two controls of equal
// template width are equally wide in pixels wherever they stand.
RECT to_pixels(const DialogState& state, int x, int y, int cx, int cy) {
  int left = multiply_divide(x, state.base_x, 4);
  int top = multiply_divide(y, state.base_y, 8);
  return RECT{left, top, left + multiply_divide(cx, state.base_x, 4),
              top + multiply_divide(cy, state.base_y, 8)};
}

// Where a dialog goes on the screen: its template place from the top left of the area
// between the bars, or centred in that area with DS_CENTER.
RECT dialog_rect(const DialogTemplate& dialog_template, const DialogState& state) {
  RECT area = display::current_layout().client_area();
  RECT rect = to_pixels(state, dialog_template.x, dialog_template.y, dialog_template.cx,
                        dialog_template.cy);
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  int left = area.left + rect.left;
  int top = area.top + rect.top;
  // Centring replaces the template's place altogether. In an area 480 wide, a dialog of 300 starts
  // (480 - 300) / 2 = 90 from the left edge; one wider than the area starts outside it.
  if ((dialog_template.style & DS_CENTER) != 0) {
    left = area.left + (area.right - area.left - width) / 2;
    top = area.top + (area.bottom - area.top - height) / 2;
  }
  return RECT{left, top, left + width, top + height};
}

// False only when the window cannot be made. A bitmap that fails to load leaves an empty picture
// control, and the dialog still opens.
bool make_control(HWND dialog, DialogState& state, const DialogItemTemplate& item,
                  HINSTANCE instance) {
  RECT rect = to_pixels(state, item.x, item.y, item.cx, item.cy);
  bool picture = item.class_name != nullptr && fold_case(item.class_name) == fold_case(WC_STATIC) &&
                 (item.style & SS_TYPEMASK) == SS_BITMAP;
  // A text that is really a resource number is no pointer to characters, so it must not reach
  // CreateWindowExW as a title.
  LPCWSTR text = item.text != nullptr && IS_INTRESOURCE(item.text) ? nullptr : item.text;
  // For a child window the menu argument carries the control's id, which GetDlgItem later finds it
  // by. The rectangle is relative to the dialog's client area, so no screen offset is added.
  HWND control =
      CreateWindowExW(item.ex_style, item.class_name, text, item.style | WS_CHILD | WS_VISIBLE,
                      rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, nullptr);
  if (control == nullptr) return false;
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  // A picture control names its bitmap by number; the dialog loads it and frees it.
  if (picture && item.text != nullptr && IS_INTRESOURCE(item.text)) {
    if (HBITMAP bitmap = LoadBitmapW(instance, item.text)) {
      // The state is the bitmap's owner; forget_dialog deletes what is listed here when the dialog
      // goes.
      state.bitmaps.push_back(bitmap);
      SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    }
  }
  return true;
}

void forget_dialog(HWND dialog) {
  auto found = dialog_states().find(dialog);
  if (found == dialog_states().end()) return;
  // This copy keeps the state alive past the erase, since the map may hold the last reference.
  // With the entry gone, a second call for the same dialog returns early and deletes nothing
  // twice.
  std::shared_ptr<DialogState> state = found->second;
  dialog_states().erase(found);
  if (state->owns_font) DeleteObject(state->font);
  for (HBITMAP bitmap : state->bitmaps) DeleteObject(bitmap);
  state->bitmaps.clear();
}

// The dialog's own procedure sees each message first, and what it leaves unhandled goes to
// DefDlgProcW. An ordinary message takes its result from DWL_MSGRESULT, because the procedure's
// return value only says whether it handled the message.
LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until create_dialog stores it after CreateWindowExW returns, so messages sent during
  // creation go straight to the default handling.
  auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongW(dialog, DWL_DLGPROC));
  LRESULT result = 0;
  bool handled = false;
  if (procedure != nullptr) {
    // Cleared first, so a procedure that returns TRUE without setting a result yields 0 rather
    // than the value left by an earlier message.
    SetWindowLongW(dialog, DWL_MSGRESULT, 0);
    INT_PTR answer = procedure(dialog, message, wparam, lparam);
    // The answer goes back untouched, because create_dialog reads it as the choice of whether to
    // set the focus.
    if (message == WM_INITDIALOG) return answer;
    if (is_colour_message(message)) {
      handled = answer != 0;
      result = answer;
    } else if (answer != FALSE) {
      handled = true;
      result = GetWindowLongW(dialog, DWL_MSGRESULT);
    }
  } else if (message == WM_INITDIALOG) {
    return TRUE;
  }
  if (!handled) result = DefDlgProcW(dialog, message, wparam, lparam);
  // WM_NCDESTROY is the last message a window gets, so the procedure and the default handling can
  // still use the font and the state up to here.
  if (message == WM_NCDESTROY) forget_dialog(dialog);
  return result;
}

void register_dialog_class() {
  // Makes the call harmless for each dialog after the first.
  if (find_class(DialogClass) != nullptr) return;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DialogWindowProc;
  // The extra window bytes hold the slots that DWL_DLGPROC and DWL_MSGRESULT address; without them
  // DialogWindowProc has nowhere to find its procedure.
  window_class.cbWndExtra = DLGWINDOWEXTRA;
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszClassName = DialogClass;
  RegisterClassW(&window_class);
}

std::u16string title_of(HWND window) {
  Window* known = find_window(window);
  return known != nullptr ? known->title : std::u16string();
}

// Returns the value given to EndDialog, -1 when the dialog could not be made, or 0 when the loop
// stopped without EndDialog, as on a quit message or when the window was destroyed directly.
INT_PTR run_dialog(const DialogTemplate& dialog_template, HINSTANCE instance, HWND owner,
                   DLGPROC procedure, LPARAM parameter) {
  HWND owner_top = top_level_of(owner);
  HWND dialog = create_dialog(dialog_template, instance, owner_top, procedure, parameter, true);
  if (dialog == nullptr) return -1;
  // Held for the whole run, because destroying the window drops the map's reference while ended
  // and result are still to be read.
  std::shared_ptr<DialogState> state = dialog_state(dialog);
  LogLine("dialog.open")
      .add("template", int{dialog_template.id})
      .add("caption", title_of(dialog))
      .write();

  // 1. The owner takes no input while the dialog is open.
  bool disabled_owner = owner_top != nullptr && IsWindowEnabled(owner_top);
  // An owner that was already disabled, for example by an outer dialog, is left out here and so is
  // not enabled at the end either.
  if (disabled_owner) EnableWindow(owner_top, FALSE);

  // 2. The dialog's loop, unless WM_INITDIALOG already ended it.
  if (!state->ended && find_window(dialog) != nullptr) {
    ShowWindow(dialog, SW_SHOW);
    run_modal_loop([&] { return state->ended || find_window(dialog) == nullptr; });
  }
  INT_PTR result = state->ended ? state->result : 0;
  // The title is read now for the closing log line, since it is lost once the window is destroyed.
  std::u16string caption = find_window(dialog) != nullptr ? title_of(dialog) : u"";

  // 3. The owner is enabled before the dialog goes, so that it becomes active again.
  if (disabled_owner && find_window(owner_top) != nullptr) EnableWindow(owner_top, TRUE);
  if (find_window(dialog) != nullptr) DestroyWindow(dialog);
  LogLine("dialog.end")
      .add("template", int{dialog_template.id})
      .add("caption", caption)
      .add("result", static_cast<int64_t>(result))
      .write();
  return result;
}

}  // namespace

// Null for a window that is no dialog, which dialog_of uses as its test.
std::shared_ptr<DialogState> dialog_state(HWND dialog) {
  auto found = dialog_states().find(masked(dialog));
  return found != dialog_states().end() ? found->second : nullptr;
}

HWND dialog_of(HWND window) {
  // The walk starts at the window itself, so a dialog yields itself, and a control inside nested
  // dialogs yields the nearest one.
  for (Window* at = find_window(window); at != nullptr; at = find_window(at->parent)) {
    if (dialog_state(at->handle) != nullptr) return at->handle;
  }
  return nullptr;
}

HWND top_level_of(HWND window) {
  Window* root = root_window(find_window(window));
  return root != nullptr ? root->handle : nullptr;
}

// Gives a hidden, filled and initialised dialog; showing it is up to the caller. Null means that
// nothing is left to clean up: either creation failed or the procedure destroyed the dialog during
// WM_INITDIALOG.
HWND create_dialog(const DialogTemplate& dialog_template, HINSTANCE instance, HWND owner,
                   DLGPROC procedure, LPARAM parameter, bool modal) {
  register_dialog_class();
  auto state = std::make_shared<DialogState>();
  state->template_id = dialog_template.id;
  state->modal = modal;
  // 1. The dialog font and the dialog units it makes.
  state->font = make_dialog_font(dialog_template, &state->owns_font);
  measure_base_units(state->font, *state);

  // 2. The dialog's window, hidden, where the template puts it.
  RECT rect = dialog_rect(dialog_template, *state);
  // Without WS_VISIBLE the user does not see the controls being added one by one, and without
  // WS_CHILD the window passed in acts as an owner, not as a parent that would clip the dialog.
  DWORD style = dialog_template.style & ~(WS_VISIBLE | WS_CHILD);
  HWND dialog = CreateWindowExW(dialog_template.ex_style, DialogClass,
                                dialog_template.caption != nullptr ? dialog_template.caption : u"",
                                style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, owner, nullptr, instance, nullptr);
  if (dialog == nullptr) {
    // The state is not in the map yet, so forget_dialog cannot find this font and it has to be
    // deleted here.
    if (state->owns_font) DeleteObject(state->font);
    LogLine("dialog.error").add("template", int{dialog_template.id}).add("what", "window").write();
    return nullptr;
  }
  // Entered before the procedure is set, so that the procedure can already call EndDialog from
  // WM_INITDIALOG or from a message a new control sends.
  dialog_states()[dialog] = state;
  SetWindowLongW(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);

  // 3. The controls, in template order (the tab order).
  for (int index = 0; dialog_template.items != nullptr && index < dialog_template.item_count;
       ++index) {
    const DialogItemTemplate& item = dialog_template.items[index];
    if (!make_control(dialog, *state, item, instance)) {
      LogLine("dialog.error")
          .add("template", int{dialog_template.id})
          .add("what", "control")
          .add("class", item.class_name != nullptr ? std::u16string(item.class_name) : u"")
          .add("id", int{item.id})
          .write();
      // Destroying the window brings WM_NCDESTROY, where forget_dialog frees the font and the
      // bitmaps loaded so far. Deleting them here too would free them twice.
      DestroyWindow(dialog);
      return nullptr;
    }
  }

  // 4. WM_INITDIALOG: TRUE gives the focus to the first tab stop.
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  LRESULT default_focus =
      SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), parameter);
  // The procedure may have destroyed the dialog, or just the first control, while handling
  // WM_INITDIALOG, so both are looked up again before use.
  if (find_window(dialog) == nullptr) return nullptr;
  if (default_focus != FALSE && first != nullptr && find_window(first) != nullptr) {
    state->focus = first;
    SetFocus(first);
  }
  return dialog;
}

// Handles one message at a time until done() holds. It can also return earlier, on a quit or a
// failed GetMessageW, so callers must check their own condition afterwards, as run_dialog does
// with ended.
void run_modal_loop(const std::function<bool()>& done,
                    const std::function<bool(const MSG&)>& intercept) {
  MSG message{};
  while (!done()) {
    // This waits for a message, so a change that done() would notice goes unseen until one
    // arrives; EndDialog posts WM_NULL for that reason.
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // The quit is for the program's own loop outside.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (got < 0) return;
    // A message that intercept claims is neither translated nor dispatched.
    if (intercept && intercept(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace corv::window

using namespace corv::window;

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR template_name, HWND owner, DLGPROC procedure,
                        LPARAM parameter) {
  const DialogTemplate* found = find_dialog_template(template_name);
  if (found == nullptr) {
    // A template asked for by number is logged as that number, and one asked for by name as -1.
    corv::LogLine("dialog.error")
        .add("template", IS_INTRESOURCE(template_name)
                             ? static_cast<int64_t>(reinterpret_cast<uintptr_t>(template_name))
                             : int64_t{-1})
        .add("what", "no such template")
        .write();
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return run_dialog(*found, instance, owner, procedure, parameter);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner,
                                DLGPROC procedure, LPARAM parameter) {
  if (dialog_template == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return run_dialog(*dialog_template, instance, owner, procedure, parameter);
}

// Only marks the dialog as ended. run_dialog sees the mark, leaves its loop and destroys the
// window, so the dialog still exists when this returns, and a second call before then replaces the
// result. A dialog not created as modal is refused, because no such loop is waiting for it.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  std::shared_ptr<DialogState> state = dialog_state(dialog);
  if (state == nullptr || !state->modal) return FALSE;
  state->ended = true;
  state->result = result;
  // Wakes the dialog's loop when EndDialog came from outside a dispatched message (a
  // message sent from another process).
  PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      auto context = reinterpret_cast<HDC>(wparam);
      SetTextColor(context, DialogTextColour);
      SetBkColor(context, DialogBackColour);
      // A stock brush, so the control that receives it has nothing to free.
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_CTLCOLORBTN:
      return 0;  // buttons keep their own faces
    case WM_CLOSE:
      // Closing is turned into a press of Cancel, which leaves the decision to the dialog's
      // procedure; nothing is destroyed here. The control handle is null when the dialog has no
      // Cancel button.
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      dialog_key(masked(dialog), message, wparam, lparam);
      return 0;
    case WM_CHAR:
      dialog_character(masked(dialog), wparam, lparam);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC context = BeginPaint(dialog, &paint);
      if (context != nullptr) paint_dialog_scroll_bar(masked(dialog), context);
      // Called even when BeginPaint gave no context, so that the two stay paired.
      EndPaint(dialog, &paint);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        save_dialog_focus(masked(dialog));
      } else {
        restore_dialog_focus(masked(dialog));
      }
      return 0;
    case WM_SETFOCUS:
      restore_dialog_focus(masked(dialog));
      return 0;
    case DM_SETDEFID:
      if (auto state = dialog_state(dialog)) state->default_id = static_cast<UINT>(wparam);
      return TRUE;
    case DM_GETDEFID: {
      auto state = dialog_state(dialog);
      if (state == nullptr) return 0;
      UINT id = state->default_id;
      // An id set through DM_SETDEFID wins. Zero means none was set, and then the first child
      // drawn as a default push button supplies it.
      if (id == 0) {
        Window* known = find_window(dialog);
        for (HWND control : known != nullptr ? known->children : std::vector<HWND>{}) {
          Window* child = find_window(control);
          // The low style bits mean different things in different classes, so the class is
          // compared as well; otherwise another kind of control could pass for a default button.
          if (child != nullptr && (child->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
              corv::fold_case(child->window_class->name) == corv::fold_case(WC_BUTTON)) {
            id = static_cast<UINT>(child->id);
            break;
          }
        }
      }
      // The id sits in the low word and DC_HASDEFID in the high word, so a caller can tell a found
      // button from the plain 0 that means none.
      return id != 0 ? static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(id), DC_HASDEFID)) : 0;
    }
    default:
      return DefWindowProcW(dialog, message, wparam, lparam);
  }
}
