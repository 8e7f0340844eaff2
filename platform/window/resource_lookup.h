// The program's menus, menu bars and dialog templates by number, from the table it
// registered (corv/resources.h).
#pragma once

#include "corv/resources.h"

namespace corv::gdi {
// The table RegisterResources was given, or null (gdi/resources.cpp keeps it).
const ResourceTable* registered_resources();
}  // namespace corv::gdi

namespace corv::window {

// Null when the name is not a number or no such resource is registered.
const DialogTemplate* find_dialog_template(LPCWSTR name);
const MenuTemplate* find_menu_template(WORD id);
const MenuBarTemplate* find_menu_bar_template(WORD id);

}  // namespace corv::window
