// Finding the program's menus, menu bars and dialog templates, and the platform's
// FindResource road to them.
#include "window/resource_lookup.h"

namespace corv::window {
namespace {

template <typename Record>
const Record* find_by_id(const Record* records, int count, WORD id) {
  if (records == nullptr) return nullptr;
  for (int index = 0; index < count; ++index) {
    if (records[index].id == id) return &records[index];
  }
  return nullptr;
}

}  // namespace

const DialogTemplate* find_dialog_template(LPCWSTR name) {
  const ResourceTable* table = gdi::registered_resources();
  if (table == nullptr || name == nullptr || !IS_INTRESOURCE(name)) return nullptr;
  auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  return find_by_id(table->dialogs, table->dialog_count, id);
}

const MenuTemplate* find_menu_template(WORD id) {
  const ResourceTable* table = gdi::registered_resources();
  return table != nullptr ? find_by_id(table->menus, table->menu_count, id) : nullptr;
}

const MenuBarTemplate* find_menu_bar_template(WORD id) {
  const ResourceTable* table = gdi::registered_resources();
  return table != nullptr ? find_by_id(table->menu_bars, table->menu_bar_count, id) : nullptr;
}

}  // namespace corv::window

HRSRC FindResourceW(HINSTANCE /*instance: one table per process*/, LPCWSTR name, LPCWSTR type) {
  const void* found = nullptr;
  if (name != nullptr && IS_INTRESOURCE(name)) {
    auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    if (type == RT_DIALOG) {
      found = corv::window::find_dialog_template(name);
    } else if (type == RT_MENU) {
      found = corv::window::find_menu_template(id);
    } else if (type == RT_RCDATA) {
      found = corv::window::find_menu_bar_template(id);
    }
  }
  if (found == nullptr) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return reinterpret_cast<HRSRC>(const_cast<void*>(found));
}

// The resources are the program's static tables: loading and locking hand the record on.
HGLOBAL LoadResource(HINSTANCE /*instance*/, HRSRC resource) { return resource; }

LPVOID LockResource(HGLOBAL loaded) { return loaded; }
