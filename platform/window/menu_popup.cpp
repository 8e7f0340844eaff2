// Popup menus: a topmost window per open level, drawn with the system font, and the modal
// loop that runs while one is open (TrackPopupMenu, and the menu bar's popup buttons).
//
//   +--------------------------+
//   |   Отменить Подремать     |   an item: check column, text, popup arrow column
//   |--------------------------|   a separator
//   | ✓ Отключить все сигналы  |   a checked item
//   |   Настройки Сигналов     |   grey when MF_GRAYED
//   +--------------------------+   the bottom edge sits on the menu bar
//
// The open popup is the active window, so the keys come to it: Up and Down move the
// selection over the items that are not separators, Enter and Right open a popup item,
// Enter chooses a command, Left closes a nested popup, Escape the deepest one, F1 and F2
// close them all. A tap on an item chooses it; a tap anywhere else closes the menu and
// goes nowhere.
#include <algorithm>

#include "base/device.h"
#include "corv/gdi.h"
#include "display/screen.h"
#include "window/dialog_manager.h"
#include "window/menu_system.h"
#include "window/window_system.h"

namespace corv::menus {
namespace {

constexpr const WCHAR* PopupClass = u"MenuPopup";

constexpr COLORREF PopupColour = RGB(255, 255, 255);
constexpr COLORREF BorderColour = RGB(0, 0, 0);
constexpr COLORREF TextColour = RGB(0, 0, 0);
constexpr COLORREF GrayedColour = RGB(128, 128, 128);
constexpr COLORREF SelectedColour = RGB(16, 40, 96);
constexpr COLORREF SelectedTextColour = RGB(255, 255, 255);
constexpr COLORREF SeparatorColour = RGB(160, 160, 160);

// Sizes at 96 dots per inch; scaled with the device's.
constexpr int ItemPaddingAt96Dpi = 4;  // above and below an item's text
constexpr int SeparatorHeightAt96Dpi = 7;
constexpr int TightItemPaddingAt96Dpi = 1;
constexpr int TightSeparatorHeightAt96Dpi = 3;
constexpr int CheckColumnAt96Dpi = 18;
constexpr int ArrowColumnAt96Dpi = 16;
constexpr int TextEndPaddingAt96Dpi = 6;
constexpr int Border = 1;

constexpr const WCHAR* CheckMark = u"\u2713";
constexpr const WCHAR* PopupArrow = u"\u25B8";

struct PopupLevel {
  HMENU menu = nullptr;
  HWND window = nullptr;
  int selected = -1;
  std::vector<RECT> item_rects;  // client coordinates, one per item
};

struct Tracking {
  HWND owner = nullptr;
  bool notify = true;
  std::vector<PopupLevel> levels;
  bool done = false;
  UINT chosen = 0;
  Tracking* outer = nullptr;  // a menu tracked from inside another one's handlers
};

Tracking* current = nullptr;

bool selectable(const MenuItem& item) { return (item.flags & MF_SEPARATOR) == 0; }
bool enabled(const MenuItem& item) { return (item.flags & (MF_GRAYED | MF_DISABLED)) == 0; }

PopupLevel* level_of(HWND window) {
  if (current == nullptr) return nullptr;
  for (PopupLevel& level : current->levels) {
    if (level.window == window) return &level;
  }
  return nullptr;
}

HFONT popup_font() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// The space around items: the usual one, and a tighter one for a popup that would not
// fit between the bars otherwise (the long menus on a 176 x 220 screen).
struct ItemSpacing {
  int padding;    // above and below an item's text
  int separator;  // a separator's height
};
ItemSpacing usual_spacing() {
  return ItemSpacing{scaled(ItemPaddingAt96Dpi), scaled(SeparatorHeightAt96Dpi)};
}
ItemSpacing tight_spacing() {
  return ItemSpacing{scaled(TightItemPaddingAt96Dpi), scaled(TightSeparatorHeightAt96Dpi)};
}

// Lays the items out; the popup's size.
SIZE measure(PopupLevel& level, const ItemSpacing& spacing) {
  Menu* menu = find_menu(level.menu);
  level.item_rects.clear();
  HDC context = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(context, popup_font());
  TEXTMETRICW metrics{};
  GetTextMetricsW(context, &metrics);
  int item_height = metrics.tmHeight + 2 * spacing.padding;
  int widest = 0;
  int y = Border;
  for (const MenuItem& item : menu != nullptr ? menu->items : std::vector<MenuItem>{}) {
    int height = selectable(item) ? item_height : spacing.separator;
    level.item_rects.push_back(RECT{Border, y, 0, y + height});
    y += height;
    SIZE text{0, 0};
    GetTextExtentPoint32W(context, item.text.c_str(), static_cast<int>(item.text.size()), &text);
    widest = std::max<int>(widest, text.cx);
  }
  SelectObject(context, previous);
  DeleteDC(context);
  // The arrow column only where an item opens a popup; never wider than the screen, whose
  // longest texts then end in an ellipsis.
  bool has_popup = false;
  for (const MenuItem& item : menu != nullptr ? menu->items : std::vector<MenuItem>{}) {
    has_popup = has_popup || item.popup != nullptr;
  }
  int width = 2 * Border + scaled(CheckColumnAt96Dpi) + widest + scaled(TextEndPaddingAt96Dpi) +
              (has_popup ? scaled(ArrowColumnAt96Dpi) : 0);
  RECT area = display::current_layout().client_area();
  width = std::min<int>(width, area.right - area.left);
  for (RECT& rect : level.item_rects) rect.right = width - Border;
  return SIZE{width, y + Border};
}

// Keeps a popup on the screen, between the bars.
POINT fit_on_screen(POINT top_left, SIZE size) {
  RECT area = display::current_layout().client_area();
  top_left.x =
      std::clamp<LONG>(top_left.x, area.left, std::max<LONG>(area.left, area.right - size.cx));
  top_left.y =
      std::clamp<LONG>(top_left.y, area.top, std::max<LONG>(area.top, area.bottom - size.cy));
  return top_left;
}

// Where a nested popup opens: beside its parent item, right of the parent popup, else left
// of it; where neither side has room, below the item, else above it, so that the item
// stays in view.
POINT place_beside(const RECT& parent, const RECT& item, SIZE size) {
  RECT area = display::current_layout().client_area();
  POINT top_left{parent.right - Border, item.top};
  if (top_left.x + size.cx > area.right) {
    if (parent.left + Border - size.cx >= area.left) {
      top_left.x = parent.left + Border - size.cx;
    } else if (item.bottom + size.cy <= area.bottom) {
      top_left = POINT{item.left, item.bottom};
    } else if (item.top - size.cy >= area.top) {
      top_left = POINT{item.left, item.top - size.cy};
    }
  }
  return fit_on_screen(top_left, size);
}

bool covers(POINT top_left, SIZE size, const RECT& item) {
  return top_left.x < item.right && item.left < top_left.x + size.cx && top_left.y < item.bottom &&
         item.top < top_left.y + size.cy;
}

int first_selectable(HMENU handle) {
  Menu* menu = find_menu(handle);
  if (menu == nullptr) return -1;
  for (size_t at = 0; at < menu->items.size(); ++at) {
    if (selectable(menu->items[at])) return static_cast<int>(at);
  }
  return -1;
}

void redraw(const PopupLevel& level) { InvalidateRect(level.window, nullptr, FALSE); }

// Opens a popup as the next level; anchor and align place it on the screen, or, for a
// nested popup, the parent item's place on the screen (parent_item).
bool open_level(HMENU menu, int position_in_parent, POINT anchor, UINT align,
                const RECT* parent_item = nullptr) {
  if (find_menu(menu) == nullptr) return false;
  if (current->notify) {
    SendMessageW(current->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                 MAKELPARAM(static_cast<WORD>(position_in_parent), FALSE));
  }
  if (current == nullptr || current->done) return false;
  PopupLevel level;
  level.menu = menu;
  SIZE size = measure(level, usual_spacing());
  RECT area = display::current_layout().client_area();
  if (size.cy > area.bottom - area.top) size = measure(level, tight_spacing());
  POINT top_left = anchor;
  if ((align & TPM_RIGHTALIGN) != 0) top_left.x -= size.cx;
  if ((align & TPM_CENTERALIGN) != 0) top_left.x -= size.cx / 2;
  if ((align & TPM_BOTTOMALIGN) != 0) top_left.y -= size.cy;
  if ((align & TPM_VCENTERALIGN) != 0) top_left.y -= size.cy / 2;
  HWND owner = current->levels.empty() ? current->owner : current->levels.back().window;
  if (parent_item != nullptr && !current->levels.empty()) {
    RECT parent{};
    GetWindowRect(owner, &parent);
    top_left = place_beside(parent, *parent_item, size);
    if (covers(top_left, size, *parent_item)) {
      size = measure(level, tight_spacing());
      top_left = place_beside(parent, *parent_item, size);
    }
  } else {
    top_left = fit_on_screen(top_left, size);
  }
  // The title bar keeps the owner's title while the popup is in front.
  HWND owner_root = window::top_level_of(current->owner);
  std::u16string title;
  if (window::Window* known = window::find_window(owner_root)) title = known->title;
  level.selected = first_selectable(menu);
  HWND popup = CreateWindowExW(WS_EX_TOPMOST, PopupClass, title.c_str(), WS_POPUP, top_left.x,
                               top_left.y, size.cx, size.cy, owner, nullptr, nullptr, nullptr);
  if (popup == nullptr) return false;
  level.window = popup;
  current->levels.push_back(std::move(level));
  // The soft keys stay in view while the popup is in front.
  mirror_menu_bar(owner_root, popup);
  ShowWindow(popup, SW_SHOW);
  return true;
}

void close_deepest() {
  if (current == nullptr || current->levels.empty()) return;
  HWND window = current->levels.back().window;
  current->levels.pop_back();
  DestroyWindow(window);
  if (current->levels.empty()) current->done = true;
}

void finish(UINT chosen) {
  if (current == nullptr) return;
  current->chosen = chosen;
  current->done = true;
}

// Enter, Right or a tap on an item of a level.
void activate_item(size_t level_index, int item_index, bool choose_commands) {
  if (current == nullptr || level_index >= current->levels.size()) return;
  PopupLevel& level = current->levels[level_index];
  Menu* menu = find_menu(level.menu);
  if (menu == nullptr || item_index < 0 || static_cast<size_t>(item_index) >= menu->items.size()) {
    return;
  }
  const MenuItem item = menu->items[static_cast<size_t>(item_index)];
  if (!selectable(item) || !enabled(item)) return;
  if (item.popup != nullptr) {
    // A deeper level that is open already closes first.
    while (current->levels.size() > level_index + 1) close_deepest();
    RECT on_screen{};
    GetWindowRect(level.window, &on_screen);
    const RECT& rect = level.item_rects[static_cast<size_t>(item_index)];
    RECT item_on_screen{on_screen.left + rect.left, on_screen.top + rect.top,
                        on_screen.left + rect.right, on_screen.top + rect.bottom};
    open_level(item.popup, item_index, POINT{on_screen.right - Border, item_on_screen.top},
               TPM_LEFTALIGN | TPM_TOPALIGN, &item_on_screen);
    return;
  }
  if (choose_commands) finish(item.id);
}

void move_selection(PopupLevel& level, int step) {
  Menu* menu = find_menu(level.menu);
  if (menu == nullptr || menu->items.empty()) return;
  int count = static_cast<int>(menu->items.size());
  int at = level.selected;
  for (int tried = 0; tried < count; ++tried) {
    at = ((at < 0 ? (step > 0 ? -1 : 0) : at) + step + count) % count;
    if (selectable(menu->items[static_cast<size_t>(at)])) {
      level.selected = at;
      redraw(level);
      return;
    }
  }
}

int item_at(const PopupLevel& level, POINT point) {
  for (size_t at = 0; at < level.item_rects.size(); ++at) {
    const RECT& rect = level.item_rects[at];
    if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
        point.y < rect.bottom) {
      return static_cast<int>(at);
    }
  }
  return -1;
}

void Popup_Paint(HWND window) {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  if (context == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  HBRUSH border = CreateSolidBrush(BorderColour);
  HBRUSH face = CreateSolidBrush(PopupColour);
  HBRUSH selected_face = CreateSolidBrush(SelectedColour);
  HBRUSH separator = CreateSolidBrush(SeparatorColour);
  FillRect(context, &client, border);
  RECT inside{client.left + Border, client.top + Border, client.right - Border,
              client.bottom - Border};
  FillRect(context, &inside, face);
  PopupLevel* level = level_of(window);
  Menu* menu = level != nullptr ? find_menu(level->menu) : nullptr;
  HGDIOBJ previous_font = SelectObject(context, popup_font());
  SetBkMode(context, TRANSPARENT);
  for (size_t at = 0; menu != nullptr && at < menu->items.size() && at < level->item_rects.size();
       ++at) {
    const MenuItem& item = menu->items[at];
    RECT rect = level->item_rects[at];
    if (!selectable(item)) {
      int middle = (rect.top + rect.bottom) / 2;
      RECT line{rect.left + scaled(2), middle, rect.right - scaled(2), middle + 1};
      FillRect(context, &line, separator);
      continue;
    }
    bool is_selected = static_cast<int>(at) == level->selected;
    if (is_selected) FillRect(context, &rect, selected_face);
    SetTextColor(context, !enabled(item) ? GrayedColour
                          : is_selected  ? SelectedTextColour
                                         : TextColour);
    RECT check{rect.left, rect.top, rect.left + scaled(CheckColumnAt96Dpi), rect.bottom};
    if ((item.flags & MF_CHECKED) != 0) {
      DrawTextW(context, CheckMark, -1, &check, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    int arrow_column = item.popup != nullptr ? scaled(ArrowColumnAt96Dpi) : 0;
    RECT text{check.right, rect.top, rect.right - arrow_column, rect.bottom};
    DrawTextW(context, item.text.c_str(), static_cast<int>(item.text.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    if (item.popup != nullptr) {
      RECT arrow{text.right, rect.top, rect.right, rect.bottom};
      DrawTextW(context, PopupArrow, -1, &arrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  SelectObject(context, previous_font);
  DeleteObject(border);
  DeleteObject(face);
  DeleteObject(selected_face);
  DeleteObject(separator);
  EndPaint(window, &paint);
}

void Popup_Key(HWND window, WPARAM key) {
  PopupLevel* level = level_of(window);
  if (level == nullptr) return;
  size_t index = static_cast<size_t>(level - current->levels.data());
  switch (key) {
    case VK_UP:
      move_selection(*level, -1);
      break;
    case VK_DOWN:
      move_selection(*level, 1);
      break;
    case VK_RETURN:
      activate_item(index, level->selected, true);
      break;
    case VK_RIGHT: {
      Menu* menu = find_menu(level->menu);
      if (menu != nullptr && level->selected >= 0 &&
          menu->items[static_cast<size_t>(level->selected)].popup != nullptr) {
        activate_item(index, level->selected, false);
      }
      break;
    }
    case VK_LEFT:
      if (index > 0) close_deepest();
      break;
    case VK_ESCAPE:
      close_deepest();
      break;
    case VK_F1:
    case VK_F2:
      finish(0);
      break;
    default:
      break;
  }
}

void Popup_Stylus(HWND window, UINT message, LPARAM lparam) {
  PopupLevel* level = level_of(window);
  if (level == nullptr) return;
  size_t index = static_cast<size_t>(level - current->levels.data());
  int item = item_at(*level, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
  if (message != WM_LBUTTONUP) {
    Menu* menu = find_menu(level->menu);
    if (item >= 0 && item != level->selected && menu != nullptr &&
        selectable(menu->items[static_cast<size_t>(item)])) {
      level->selected = item;
      redraw(*level);
    }
    return;
  }
  activate_item(index, item, true);
}

LRESULT PopupWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      Popup_Paint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting fills it all
    case WM_KEYDOWN:
      Popup_Key(window, wparam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      Popup_Stylus(window, message, lparam);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void register_popup_class() {
  if (window::find_class(PopupClass) != nullptr) return;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = PopupWindowProc;
  window_class.lpszClassName = PopupClass;
  RegisterClassW(&window_class);
}

bool is_popup_window(HWND window) {
  window::Window* known = window::find_window(window);
  for (; known != nullptr; known = window::find_window(known->parent)) {
    if (level_of(known->handle) != nullptr) return true;
  }
  return false;
}

}  // namespace

UINT track_popup(HMENU menu, HWND owner, PopupPlace place, bool notify, int position) {
  if (find_menu(menu) == nullptr || window::find_window(owner) == nullptr) return 0;
  register_popup_class();
  Tracking tracking;
  tracking.owner = window::masked(owner);
  tracking.notify = notify;
  tracking.outer = current;
  current = &tracking;
  if (open_level(menu, position, POINT{place.x, place.y}, place.align)) {
    // A tap outside the popups closes the menu and goes nowhere.
    window::run_modal_loop(
        [&] { return tracking.done; },
        [&](const MSG& message) {
          if (message.message != WM_LBUTTONDOWN || is_popup_window(message.hwnd)) {
            return false;
          }
          tracking.done = true;
          return true;
        });
  }
  current = &tracking;
  while (!tracking.levels.empty()) {
    HWND window = tracking.levels.back().window;
    tracking.levels.pop_back();
    DestroyWindow(window);
  }
  current = tracking.outer;
  return tracking.chosen;
}

HWND open_popup_window() {
  return current != nullptr && !current->levels.empty() ? current->levels.back().window : nullptr;
}

RECT popup_item_rect(HWND popup_window, int item) {
  PopupLevel* level = level_of(window::masked(popup_window));
  RECT on_screen{};
  if (level == nullptr || item < 0 || static_cast<size_t>(item) >= level->item_rects.size() ||
      !GetWindowRect(level->window, &on_screen)) {
    return RECT{0, 0, 0, 0};
  }
  const RECT& rect = level->item_rects[static_cast<size_t>(item)];
  return RECT{on_screen.left + rect.left, on_screen.top + rect.top, on_screen.left + rect.right,
              on_screen.top + rect.bottom};
}

HWND popup_window_at(size_t depth) {
  return current != nullptr && depth < current->levels.size() ? current->levels[depth].window
                                                              : nullptr;
}

int popup_selection(HWND popup_window) {
  PopupLevel* level = level_of(window::masked(popup_window));
  return level != nullptr ? level->selected : -1;
}

void cancel_tracking() {
  if (current != nullptr) current->done = true;
}

bool tracking_popup() { return current != nullptr; }

}  // namespace corv::menus

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner,
                    const RECT* /*unused*/) {
  if (corv::menus::find_menu(menu) == nullptr || corv::window::find_window(owner) == nullptr) {
    return FALSE;
  }
  UINT align = flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN | TPM_VCENTERALIGN | TPM_BOTTOMALIGN);
  UINT chosen = corv::menus::track_popup(menu, owner, corv::menus::PopupPlace{x, y, align},
                                         (flags & TPM_NONOTIFY) == 0);
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(chosen);
  if (chosen != 0) {
    SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  }
  return TRUE;
}
