// Window classes: a name, a window procedure and what every window of the class starts
// with.
#include <algorithm>

#include "base/unicode.h"
#include "window/window_system.h"

namespace corv::window {

// A class name may also be an atom in a pointer's place, as the platform allows.
static bool is_atom(LPCWSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

std::shared_ptr<WindowClass> find_class(LPCWSTR class_name) {
  if (class_name == nullptr) return nullptr;
  WindowTable& table = window_table();
  if (is_atom(class_name)) {
    auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(class_name));
    for (auto& known : table.classes) {
      if (known->atom == atom) return known;
    }
    return nullptr;
  }
  std::u16string folded = fold_case(class_name);
  for (auto& known : table.classes) {
    if (known->folded_name == folded) return known;
  }
  return nullptr;
}

}  // namespace corv::window

using namespace corv::window;

ATOM RegisterClassW(const WNDCLASSW* window_class) {
  if (window_class == nullptr || window_class->lpszClassName == nullptr ||
      is_atom(window_class->lpszClassName) || window_class->lpszClassName[0] == 0 ||
      window_class->cbClsExtra < 0 || window_class->cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (find_class(window_class->lpszClassName) != nullptr) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WindowTable& table = window_table();
  auto made = std::make_shared<WindowClass>();
  made->atom = table.next_atom++;
  made->name = window_class->lpszClassName;
  made->folded_name = corv::fold_case(made->name);
  // A menu named by a resource number keeps its number.
  bool menu_is_number = is_atom(window_class->lpszMenuName);
  if (!menu_is_number) made->menu_name = window_class->lpszMenuName;
  made->record = *window_class;
  made->record.lpszClassName = made->name.c_str();
  if (!menu_is_number) made->record.lpszMenuName = made->menu_name.c_str();
  made->class_extra.assign(static_cast<size_t>(window_class->cbClsExtra), 0);
  table.classes.push_back(made);
  return made->atom;
}

BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE /*instance*/) {
  std::shared_ptr<WindowClass> known = find_class(class_name);
  if (known == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (known->window_count > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  std::erase(window_table().classes, known);
  return TRUE;
}
