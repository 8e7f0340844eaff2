// InitCommonControls(Ex) and the table of the device's built-in classes.
#include "base/sdl_libraries.h"
#include "base/unicode.h"
#include "controls/controls.h"
#include "corv/controls.h"
#include "window/window_system.h"

namespace corv::controls {
namespace {

// Maps control class names to the functions that register them. A caller can register one class by
// name, ignoring case, or the whole table, which is what both InitCommonControls entry points do.
// The shared helper register_control_class skips a class that is already known, so repeated calls
// do no harm there.
struct BuiltinClass {
  const WCHAR* name;
  void (*register_class)();
};

constexpr BuiltinClass BuiltinClasses[] = {
    {WC_STATIC, register_static_class},
    {WC_BUTTON, register_button_class},
    {DATETIMEPICK_CLASSW, register_date_time_picker_class},
    {WC_EDIT, register_edit_class},
    {WC_LISTBOX, register_list_box_class},
    {UPDOWN_CLASS, register_up_down_class},
    {WC_LISTVIEW, register_list_view_class},
    {WC_TREEVIEWW, register_tree_view_class},
};

}  // namespace

bool register_builtin_class(LPCWSTR class_name) {
  if (class_name == nullptr) return false;
  // Both sides are folded, so "EDIT" and "Edit" find the same entry; the wanted name is folded
  // once, before the loop.
  std::u16string folded = fold_case(class_name);
  for (const BuiltinClass& builtin : BuiltinClasses) {
    if (fold_case(builtin.name) == folded) {
      builtin.register_class();
      return true;
    }
  }
  return false;
}

void register_control_class(LPCWSTR class_name, WNDPROC procedure) {
  if (window::find_class(class_name) != nullptr) return;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = procedure;
  // The window procedure keeps its state pointer in this slot, at index 0.
  window_class.cbWndExtra = sizeof(LONG_PTR);
  window_class.lpszClassName = class_name;
  RegisterClassW(&window_class);
}

void register_builtin_classes() {
  for (const BuiltinClass& builtin : BuiltinClasses) builtin.register_class();
}

}  // namespace corv::controls

// A program that uses the controls shows text soon: the text libraries load meanwhile.
void InitCommonControls() {
  corv::preload_sdl_libraries();
  corv::controls::register_builtin_classes();
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
  if (controls == nullptr || controls->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  corv::preload_sdl_libraries();
  corv::controls::register_builtin_classes();
  return TRUE;
}
