// InitCommonControls(Ex) and the table of the device's built-in classes.
#include "base/unicode.h"
#include "controls/controls.h"
#include "corv/controls.h"

namespace corv::controls {
namespace {

struct BuiltinClass {
  const WCHAR* name;
  void (*register_class)();
};

constexpr BuiltinClass BuiltinClasses[] = {
    {WC_STATIC, register_static_class},
    {WC_BUTTON, register_button_class},
    {DATETIMEPICK_CLASSW, register_date_time_picker_class},
    {WC_LISTVIEW, register_list_view_class},
};

}  // namespace

bool register_builtin_class(LPCWSTR class_name) {
  if (class_name == nullptr) return false;
  std::u16string folded = fold_case(class_name);
  for (const BuiltinClass& builtin : BuiltinClasses) {
    if (fold_case(builtin.name) == folded) {
      builtin.register_class();
      return true;
    }
  }
  return false;
}

void register_builtin_classes() {
  for (const BuiltinClass& builtin : BuiltinClasses) builtin.register_class();
}

}  // namespace corv::controls

void InitCommonControls() { corv::controls::register_builtin_classes(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
  if (controls == nullptr || controls->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  corv::controls::register_builtin_classes();
  return TRUE;
}
