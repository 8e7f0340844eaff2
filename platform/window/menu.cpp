// Menus: their table, the items' states, and the calls that build and read them.
#include <algorithm>
#include <map>

#include "window/menu_system.h"
#include "window/resource_lookup.h"
#include "window/window_system.h"

namespace corv::menus {
namespace {

// Menu handles are serials from here up, a multiple of 4, never reused.
constexpr uintptr_t FirstMenuHandle = 0x4D000;
constexpr uintptr_t MenuHandleStep = 4;

// The table owns every menu. Items refer to their popups by handle, not by pointer, so each use
// looks the popup up again and finds null once it is gone.
struct MenuTable {
  std::map<uintptr_t, std::unique_ptr<Menu>> menus;
  uintptr_t next = FirstMenuHandle;
};

MenuTable& menu_table() {
  // Allocated once and never deleted, so menu calls made while static objects are destroyed at
  // exit still find the table.
  static MenuTable* table = new MenuTable;
  return *table;
}

void destroy_menu(HMENU handle) {
  MenuTable& table = menu_table();
  auto found = table.menus.find(reinterpret_cast<uintptr_t>(handle));
  if (found == table.menus.end()) return;
  std::unique_ptr<Menu> menu = std::move(found->second);
  // Taken out of the table before its popups are destroyed: if a popup leads back to this menu,
  // the lookup fails and the recursion ends. The local pointer keeps the items alive for the loop.
  table.menus.erase(found);
  for (const MenuItem& item : menu->items) {
    if (item.popup != nullptr) destroy_menu(item.popup);
  }
}

// The item an id (searched depth first, popups included) or a position names.
MenuItem* find_item(HMENU handle, UINT item, UINT flags) {
  Menu* menu = find_menu(handle);
  if (menu == nullptr) return nullptr;
  // A position counts within this menu alone; popups are not entered. The pointer returned leads
  // into the items vector, so it holds only until items are added or removed.
  if ((flags & MF_BYPOSITION) != 0) {
    return item < menu->items.size() ? &menu->items[item] : nullptr;
  }
  // This menu's own items are all tried before any popup, so an id found here wins over the same
  // id in a popup placed earlier.
  for (MenuItem& candidate : menu->items) {
    // Popup items and separators carry the id 0, so they are skipped lest a search for id 0 stop
    // at one of them.
    if ((candidate.flags & MF_POPUP) == 0 && (candidate.flags & MF_SEPARATOR) == 0 &&
        candidate.id == item) {
      return &candidate;
    }
  }
  for (MenuItem& candidate : menu->items) {
    if (candidate.popup == nullptr) continue;
    if (MenuItem* found = find_item(candidate.popup, item, flags)) return found;
  }
  return nullptr;
}

constexpr UINT StateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED;
constexpr DWORD NoSuchItem = 0xFFFFFFFFu;

}  // namespace

// As handles are not reused, the handle of a destroyed menu gives null and cannot reach a newer
// menu.
Menu* find_menu(HMENU handle) {
  MenuTable& table = menu_table();
  auto found = table.menus.find(reinterpret_cast<uintptr_t>(handle));
  return found != table.menus.end() ? found->second.get() : nullptr;
}

HMENU create_menu() {
  MenuTable& table = menu_table();
  auto menu = std::make_unique<Menu>();
  uintptr_t value = table.next;
  table.next += MenuHandleStep;
  menu->handle = reinterpret_cast<HMENU>(value);
  // Read out before the move below, which leaves menu null.
  HMENU handle = menu->handle;
  table.menus[value] = std::move(menu);
  return handle;
}

// Calls itself for each popup, so a nested template becomes a tree of separate menus joined by
// handles. Null items give an empty menu, not a failure.
HMENU menu_from_template(const MenuItemTemplate* items, int count) {
  HMENU handle = create_menu();
  for (int index = 0; items != nullptr && index < count; ++index) {
    const MenuItemTemplate& entry = items[index];
    MenuItem item;
    item.flags = entry.flags & (StateBits | MF_POPUP | MF_SEPARATOR);
    item.id = (entry.flags & (MF_POPUP | MF_SEPARATOR)) != 0 ? 0 : entry.id;
    item.text = entry.text != nullptr ? entry.text : u"";
    if ((entry.flags & MF_POPUP) != 0)
      item.popup = menu_from_template(entry.popup, entry.popup_count);
    find_menu(handle)->items.push_back(std::move(item));
  }
  return handle;
}

}  // namespace corv::menus

using namespace corv::menus;

HMENU CreateMenu() { return create_menu(); }

HMENU CreatePopupMenu() { return create_menu(); }

// Popups go with the menu, at every depth. An item elsewhere that names this menu as its popup
// keeps the dead handle.
BOOL DestroyMenu(HMENU menu) {
  if (find_menu(menu) == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  destroy_menu(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return find_menu(menu) != nullptr ? TRUE : FALSE; }

// Only numeric resource names are looked up; a string name fails as not found. Each call builds a
// new menu, so changes to one loaded copy do not show in another.
HMENU LoadMenuW(HINSTANCE /*instance: one table per process*/, LPCWSTR name) {
  const MenuTemplate* found =
      name != nullptr && IS_INTRESOURCE(name)
          ? corv::window::find_menu_template(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)))
          : nullptr;
  if (found == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return menu_from_template(found->items, found->item_count);
}

// The item argument is a menu handle with MF_POPUP and a command id without it. After a popup is
// appended, destroying this menu or deleting the item destroys the popup too.
BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR item, LPCWSTR text) {
  Menu* menu = find_menu(handle);
  if (menu == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem added;
  added.flags = flags & (StateBits | MF_POPUP | MF_SEPARATOR);
  if ((flags & MF_POPUP) != 0) {
    auto popup = reinterpret_cast<HMENU>(item);
    // A menu holding itself would send the id search of find_item round without end.
    if (find_menu(popup) == nullptr || popup == handle) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    added.popup = popup;
  } else if ((flags & MF_SEPARATOR) == 0) {
    added.id = static_cast<UINT>(item);
  }
  if ((flags & MF_SEPARATOR) == 0 && text != nullptr) added.text = text;
  menu->items.push_back(std::move(added));
  return TRUE;
}

// By command, only plain items match, so a popup can be removed only by its position. One call
// removes at most one item.
BOOL DeleteMenu(HMENU handle, UINT item, UINT flags) {
  Menu* menu = find_menu(handle);
  if (menu == nullptr) return FALSE;
  for (size_t at = 0; at < menu->items.size(); ++at) {
    const MenuItem& candidate = menu->items[at];
    bool match = (flags & MF_BYPOSITION) != 0
                     ? at == item
                     : candidate.popup == nullptr && (candidate.flags & MF_SEPARATOR) == 0 &&
                           candidate.id == item;
    if (!match) continue;
    // Copied first, because candidate refers into the vector and no longer names this item after
    // the erase.
    HMENU popup = candidate.popup;
    menu->items.erase(menu->items.begin() + static_cast<ptrdiff_t>(at));
    if (popup != nullptr) DestroyMenu(popup);
    return TRUE;
  }
  if ((flags & MF_BYPOSITION) != 0) return FALSE;
  // By command, the item may be in a popup.
  std::vector<HMENU> popups;
  for (const MenuItem& candidate : menu->items) {
    if (candidate.popup != nullptr) popups.push_back(candidate.popup);
  }
  // Stops at the first popup that deletes the item; the same id in later popups stays.
  return std::any_of(popups.begin(), popups.end(),
                     [&](HMENU popup) { return DeleteMenu(popup, item, flags) != FALSE; })
             ? TRUE
             : FALSE;
}

// Both state bits are replaced together. MF_ENABLED is 0, so flags with neither bit enable the
// item, and the result is the state before the change.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* found = find_item(menu, item, flags);
  if (found == nullptr) return NoSuchItem;
  DWORD previous = found->flags & (MF_GRAYED | MF_DISABLED);
  found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

// MF_UNCHECKED is 0, so leaving MF_CHECKED out of flags clears the mark.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* found = find_item(menu, item, flags);
  if (found == nullptr) return NoSuchItem;
  DWORD previous = found->flags & MF_CHECKED;
  found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* found = find_item(menu, item, flags);
  if (found == nullptr) return NoSuchItem;
  UINT state = found->flags & (StateBits | MF_POPUP | MF_SEPARATOR);
  if (found->popup != nullptr) {
    if (Menu* popup = find_menu(found->popup)) {
      // The count goes in the second byte, capped at 255 so that it cannot spill beyond it: an
      // enabled popup with 3 items gives 0x0310, where 0x10 is MF_POPUP.
      state |= static_cast<UINT>(std::min<size_t>(popup->items.size(), 0xFF)) << 8;
    }
  }
  return state;
}

// -1 marks an unknown menu, as 0 is the count of an empty one.
int GetMenuItemCount(HMENU handle) {
  Menu* menu = find_menu(handle);
  return menu != nullptr ? static_cast<int>(menu->items.size()) : -1;
}

// A popup item has no command id and answers as a bad position does; a separator answers 0.
UINT GetMenuItemID(HMENU handle, int position) {
  Menu* menu = find_menu(handle);
  if (menu == nullptr || position < 0 || static_cast<size_t>(position) >= menu->items.size()) {
    return NoSuchItem;
  }
  const MenuItem& item = menu->items[static_cast<size_t>(position)];
  return item.popup != nullptr ? NoSuchItem : item.id;
}

// Null means an unknown menu, a bad position or an item without a popup.
HMENU GetSubMenu(HMENU handle, int position) {
  Menu* menu = find_menu(handle);
  if (menu == nullptr || position < 0 || static_cast<size_t>(position) >= menu->items.size()) {
    return nullptr;
  }
  return menu->items[static_cast<size_t>(position)].popup;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int capacity, UINT flags) {
  MenuItem* found = find_item(menu, item, flags);
  if (found == nullptr) return 0;
  // Without a usable buffer the answer is the full length, not counting the terminating zero, so a
  // caller can size its buffer first.
  if (text == nullptr || capacity <= 0) return static_cast<int>(found->text.size());
  // One place is kept for the terminating zero: with a capacity of 4, Open is cut to Ope and the
  // result is 3.
  size_t count = std::min<size_t>(found->text.size(), static_cast<size_t>(capacity) - 1);
  std::copy_n(found->text.begin(), count, text);
  text[count] = 0;
  return static_cast<int>(count);
}
