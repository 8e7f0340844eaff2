// Menu bars: SHCreateMenuBar, the bar's window and messages, its soft keys in the
// screen's menu bar, and the F1 and F2 keys of its parent.
//
// Two or fewer buttons without images are soft keys: the left one fills the left half of
// the bar, the right one the right half, each label centred. More buttons (the older
// flavour's toolbar) sit left to right, each as wide as its label or image.
#include <algorithm>
#include <map>

#include "base/device.h"
#include "base/device_log.h"
#include "corv/shell_ui.h"
#include "display/screen.h"
#include "window/dialog_manager.h"
#include "window/menu_system.h"
#include "window/resource_lookup.h"
#include "window/window_system.h"

namespace corv::menus {
namespace {

using window::find_window;

// Builds a bar description from a resource, gives it to a window of size zero, and lets the screen
// code draw and tap it through callbacks. All state lives in one set of tables, keyed by masked
// window handles, and a MenuBar lives from create_menu_bar until its window gets WM_NCDESTROY.
// Taps arrive through the screen's client and are posted, F1 and F2 arrive through a hook on the
// parent's procedure, and both end in press_button. That either runs a popup or sends WM_COMMAND
// to the parent. Button places are worked out anew before each paint, tap or popup, so changes to
// the buttons need only a redraw.
constexpr const WCHAR* BarClass = u"menu_worker";
// Posted to the bar by a tap, so that the command runs from the message loop and not
// inside the input handling (which may be answering another process).
constexpr UINT WM_BAR_PRESS = WM_USER + 0x7E0;

constexpr COLORREF LabelColour = RGB(255, 255, 255);
constexpr COLORREF DisabledLabelColour = RGB(128, 140, 170);
constexpr COLORREF PressedColour = RGB(60, 90, 160);
constexpr int ButtonPaddingAt96Dpi = 8;
// Toolbar bitmaps stand on the button face's grey, as the platform's toolbars expect.
constexpr COLORREF ToolbarFaceColour = RGB(192, 192, 192);
// Bit 30 of a key message's lparam is set when the key was already down, which marks an
// auto-repeat.
constexpr LPARAM KeyWasDown = LPARAM{1} << 30;

// Only bars owns anything; the other two maps hold plain handles and procedures. Several parents
// under one top-level window may each have a bar, but shown names just the one created last.
struct BarTables {
  std::map<HWND, std::unique_ptr<MenuBar>> bars;  // by the bar's window
  std::map<HWND, WNDPROC> hooked;                 // parents' own procedures
  std::map<HWND, HWND> shown;                     // top-level window -> its bar on screen
};

BarTables& tables() {
  // Allocated on first use and kept until the process ends, so no destructor runs on it while
  // windows are still closing at exit.
  static auto* state = new BarTables;
  return *state;
}

bool is_separator(const BarButton& button) { return (button.style & TBSTYLE_SEP) != 0; }
bool is_hidden(const BarButton& button) { return (button.state & TBSTATE_HIDDEN) != 0; }

// The buttons that take F1 and F2: the first two that are neither separators nor hidden.
int soft_key_button(const MenuBar& bar, int key_index) {
  // With the buttons separator, A, hidden, B, key 0 gives index 1 and key 1 gives index 3. With
  // too few buttons the result is -1, and the key then presses nothing.
  int seen = 0;
  for (size_t at = 0; at < bar.description.buttons.size(); ++at) {
    const BarButton& button = bar.description.buttons[at];
    if (is_separator(button) || is_hidden(button)) continue;
    if (seen++ == key_index) return static_cast<int>(at);
  }
  return -1;
}

bool soft_key_layout(const MenuBar& bar) {
  // Hidden buttons neither count nor spoil the layout, so hiding one of three plain buttons turns
  // the toolbar into soft keys. One visible separator or image is enough for the toolbar layout.
  int keys = 0;
  for (const BarButton& button : bar.description.buttons) {
    if (is_hidden(button)) continue;
    if (is_separator(button) || button.image != I_IMAGENONE) return false;
    ++keys;
  }
  return keys <= 2;
}

// The tooltip of a button that has a command: TB_SETTOOLTIPS lists them in button order.
std::u16string tooltip_of(const MenuBar& bar, size_t index) {
  // Hidden buttons still count here, only separators are passed over. For A, separator, B, the
  // tooltip of index 2 is entry 1.
  size_t order = 0;
  for (size_t at = 0; at < index; ++at) {
    if (!is_separator(bar.description.buttons[at])) ++order;
  }
  return order < bar.tooltips.size() ? bar.tooltips[order] : std::u16string();
}

SIZE image_size(const MenuBar& bar) {
  BITMAP info{};
  // The count is tested before the division below. A size of 0 by 0 tells the callers that there
  // are no images, and they fall back to text.
  if (bar.description.images == nullptr || bar.description.image_count <= 0 ||
      GetObjectW(bar.description.images, sizeof info, &info) == 0) {
    return SIZE{0, 0};
  }
  // The bitmap is one row of equally wide images: 96 pixels with 6 images gives 16 each.
  return SIZE{info.bmWidth / bar.description.image_count, info.bmHeight};
}

// Writes each button's place for the given area. Text is measured with the font selected in the
// context, so the caller must select the drawing font first.
void lay_out(MenuBar& bar, HDC context, const RECT& area) {
  std::vector<BarButton>& buttons = bar.description.buttons;
  if (soft_key_layout(bar)) {
    // On a bar 241 wide, half is 120: the left key covers 0 to 120 and the right key 120 to 241,
    // taking the odd pixel. A lone key still gets only the left half.
    int half = (area.right - area.left) / 2;
    int key = 0;
    for (BarButton& button : buttons) {
      if (is_hidden(button)) {
        // An empty place keeps no trace of where the button stood before it was hidden.
        button.place = RECT{0, 0, 0, 0};
        continue;
      }
      button.place = key == 0 ? RECT{area.left, area.top, area.left + half, area.bottom}
                              : RECT{area.left + half, area.top, area.right, area.bottom};
      ++key;
    }
    return;
  }
  int padding = scaled(ButtonPaddingAt96Dpi);
  int x = area.left;
  SIZE picture = image_size(bar);
  // With a padding of 8, a 16 pixel image, a separator and a label 30 wide take 24, 8 and 46
  // pixels, so their places are 0 to 24, 24 to 32 and 32 to 78.
  for (size_t at = 0; at < buttons.size(); ++at) {
    BarButton& button = buttons[at];
    int width = 0;
    if (is_hidden(button)) {
      width = 0;
    } else if (is_separator(button)) {
      width = padding;
    } else if (button.image != I_IMAGENONE && picture.cx > 0) {
      width = picture.cx + padding;
    } else {
      // paint_bar chooses its text by the same rule; the two must agree, or a label would be drawn
      // in a place measured for another text.
      std::u16string text = button.label.empty() ? tooltip_of(bar, at) : button.label;
      SIZE extent{0, 0};
      GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &extent);
      width = extent.cx + 2 * padding;
    }
    button.place = RECT{x, area.top, x + width, area.bottom};
    x += width;
  }
}

// The buttons' places as the bar draws them, for a press before its first paint too.
void lay_out_now(MenuBar& bar) {
  display::ScreenLayout layout = display::current_layout();
  HDC context = CreateCompatibleDC(nullptr);
  // The same font as in paint_bar, so that the widths found here match the drawn ones.
  HGDIOBJ previous = SelectObject(context, GetStockObject(SYSTEM_FONT));
  lay_out(bar, context, RECT{0, 0, layout.width, layout.menu_height});
  // The context's first font goes back before the context is deleted, so that nothing of ours is
  // still selected in it.
  SelectObject(context, previous);
  DeleteDC(context);
}

// A toolbar image, centred in its button. The button face's grey of the image is
// transparent; a disabled button shows its image's shape in the disabled labels' colour.
void paint_image(const MenuBar& bar, HDC context, const RECT& place, int image, SIZE picture,
                 bool enabled) {
  HDC images = CreateCompatibleDC(context);
  HGDIOBJ previous = SelectObject(images, bar.description.images);
  int x = (place.left + place.right - picture.cx) / 2;
  int y = (place.top + place.bottom - picture.cy) / 2;
  // Image 2 of a row of 16 pixel images starts at column 32.
  int source_x = image * picture.cx;
  if (enabled) {
    TransparentImage(context, x, y, picture.cx, picture.cy, images, source_x, 0, picture.cx,
                     picture.cy, ToolbarFaceColour);
  } else {
    for (int row = 0; row < picture.cy; ++row) {
      for (int column = 0; column < picture.cx; ++column) {
        // Every pixel that is not the face grey becomes the one disabled colour, so an image with
        // several colours is reduced to its outline and filling.
        if (GetPixel(images, source_x + column, row) != ToolbarFaceColour) {
          SetPixel(context, x + column, y + row, DisabledLabelColour);
        }
      }
    }
  }
  // The bitmap must leave this context before the next paint, because a bitmap can be selected
  // into only one memory context at a time.
  SelectObject(images, previous);
  DeleteDC(images);
}

void paint_bar(MenuBar& bar, HDC context, const RECT& area) {
  // Without a colour of its own the bar draws over whatever the area already holds.
  if (bar.description.coloured) {
    HBRUSH background = CreateSolidBrush(bar.description.background);
    FillRect(context, &area, background);
    DeleteObject(background);
  }
  // Selected before lay_out, which measures with this context.
  HGDIOBJ previous_font = SelectObject(context, GetStockObject(SYSTEM_FONT));
  lay_out(bar, context, area);
  SetBkMode(context, TRANSPARENT);
  SIZE picture = image_size(bar);
  for (size_t at = 0; at < bar.description.buttons.size(); ++at) {
    BarButton& button = bar.description.buttons[at];
    if (is_hidden(button) || is_separator(button)) continue;
    RECT place = button.place;
    if (static_cast<int>(at) == bar.pressed) {
      HBRUSH pressed = CreateSolidBrush(PressedColour);
      FillRect(context, &place, pressed);
      DeleteObject(pressed);
    }
    bool enabled = (button.state & TBSTATE_ENABLED) != 0;
    // An image number outside the bitmap falls through to the label or tooltip, so nothing is read
    // from beyond the row of images.
    if (button.image != I_IMAGENONE && picture.cx > 0 && button.image >= 0 &&
        button.image < bar.description.image_count) {
      paint_image(bar, context, place, button.image, picture, enabled);
      continue;
    }
    std::u16string text = button.label.empty() ? tooltip_of(bar, at) : button.label;
    SetTextColor(context, enabled ? LabelColour : DisabledLabelColour);
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &place,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(context, previous_font);
}

// Left and top edges belong to a button, right and bottom edges do not, so a point on a shared
// edge hits one button only. Disabled buttons are found too; press_button is what turns them away.
int button_at(const MenuBar& bar, POINT point) {
  for (size_t at = 0; at < bar.description.buttons.size(); ++at) {
    const BarButton& button = bar.description.buttons[at];
    const RECT& place = button.place;
    if (is_hidden(button) || is_separator(button)) continue;
    if (point.x >= place.left && point.x < place.right && point.y >= place.top &&
        point.y < place.bottom) {
      return static_cast<int>(at);
    }
  }
  return -1;
}

// A tap presses the button it went down and came up on.
void tap_bar(MenuBar& bar, UINT message, POINT point) {
  // The buttons may have changed since the last paint, so their places are renewed before the hit
  // test.
  lay_out_now(bar);
  int button = button_at(bar, point);
  if (message == WM_LBUTTONDOWN) {
    bar.pressed = button;
  } else if (message == WM_LBUTTONUP) {
    // Both numbers are -1 when the tap went down and came up beside the buttons, so equality alone
    // is not enough.
    if (button >= 0 && button == bar.pressed) {
      PostMessageW(bar.window, WM_BAR_PRESS, static_cast<WPARAM>(button), 0);
    }
    bar.pressed = -1;
  } else {
    // Other messages change nothing and so cost no redraw.
    return;
  }
  display::redraw_menu_bar();
}

display::MenuBarClient client_for(HWND bar_window) {
  // The callbacks hold the bar's handle and look the bar up on every call. A client that outlives
  // its bar, such as one given to a popup by mirror_menu_bar, then does nothing instead of using a
  // freed MenuBar.
  display::MenuBarClient client;
  client.paint = [bar_window](HDC context, const RECT& area) {
    if (MenuBar* bar = find_menu_bar(bar_window)) paint_bar(*bar, context, area);
  };
  client.tap = [bar_window](UINT message, POINT point) {
    if (MenuBar* bar = find_menu_bar(bar_window)) tap_bar(*bar, message, point);
  };
  return client;
}

// Where a button's popup opens: on the bar, under the button's left edge (the right
// soft key's popup: its right edge).
PopupPlace popup_place(MenuBar& bar, int index) {
  lay_out_now(bar);
  const RECT& place = bar.description.buttons[static_cast<size_t>(index)].place;
  // With bottom alignment the popup's lower edge lands on this line, the top of the menu bar.
  int top = display::current_layout().menu_bar().top;
  // On a bar 176 wide the right key's anchor is 176, so a popup 100 wide opens from 76 to 176. In
  // the toolbar layout every popup is aligned left.
  if (soft_key_layout(bar) && index == soft_key_button(bar, 1)) {
    return PopupPlace{place.right, top, TPM_RIGHTALIGN | TPM_BOTTOMALIGN};
  }
  return PopupPlace{place.left, top, TPM_LEFTALIGN | TPM_BOTTOMALIGN};
}

// The parent's procedure while it has a bar: F1 and F2 press the soft keys, everything
// else goes to its own procedure.
LRESULT ParentHookProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND parent = window::masked(window);
  auto hooked = tables().hooked.find(parent);
  // The default procedure stands in when ours is still called after the entry has been erased, as
  // when a later procedure keeps calling it.
  WNDPROC own = hooked != tables().hooked.end() ? hooked->second : DefWindowProcW;
  MenuBar* bar = menu_bar_of_parent(parent);
  if (bar != nullptr && (message == WM_KEYDOWN || message == WM_KEYUP) &&
      (wparam == VK_F1 || wparam == VK_F2)) {
    // A held key presses once, because repeats carry KeyWasDown. Repeats and key-ups are swallowed
    // as well, so the parent never sees half of a key stroke while it has a bar.
    if (message == WM_KEYDOWN && (lparam & KeyWasDown) == 0) {
      int index = soft_key_button(*bar, wparam == VK_F1 ? 0 : 1);
      if (index >= 0) press_button(bar->window, index);
    }
    return 0;
  }
  LRESULT result = CallWindowProcW(own, window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    // The parent's own procedure has handled the message by now. The entry goes before the bar's
    // window does, so that unhook_parent, reached through Bar_Destroy, finds nothing to restore on
    // a dying window.
    tables().hooked.erase(parent);
    if (bar != nullptr && find_window(bar->window) != nullptr) DestroyWindow(bar->window);
  }
  return result;
}

void unhook_parent(HWND parent) {
  auto hooked = tables().hooked.find(parent);
  if (hooked == tables().hooked.end() || find_window(parent) == nullptr) return;
  // A procedure put in front of ours later keeps calling ours, which passes everything on.
  if (GetWindowLongW(parent, GWL_WNDPROC) != reinterpret_cast<LONG_PTR>(&ParentHookProc)) return;
  SetWindowLongW(parent, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(hooked->second));
  tables().hooked.erase(hooked);
}

// Sets or clears one state bit, for both TB_ENABLEBUTTON and TB_CHECKBUTTON. Every button with the
// command changes, not just the one Bar_FindButton returns.
void Bar_EnableButton(MenuBar& bar, UINT command, BYTE bit, bool set) {
  for (BarButton& button : bar.description.buttons) {
    if (button.command != command || is_separator(button)) continue;
    button.state = set ? (button.state | bit) : (button.state & ~bit);
  }
  display::redraw_menu_bar();
}

// The result points into the button vector and is good only until buttons are added.
BarButton* Bar_FindButton(MenuBar& bar, UINT command) {
  for (BarButton& button : bar.description.buttons) {
    if (button.command == command && !is_separator(button)) return &button;
  }
  return nullptr;
}

void Bar_AddButtons(MenuBar& bar, const TBBUTTON* added, int count) {
  // A null array or a count of zero or less adds nothing.
  for (int index = 0; added != nullptr && index < count; ++index) {
    BarButton button;
    button.image = added[index].iBitmap;
    button.command = static_cast<UINT>(added[index].idCommand);
    button.state = added[index].fsState;
    button.style = added[index].fsStyle;
    // iString is a text pointer or a small index into a string pool we do not keep.
    if (added[index].iString > 0xFFFF)
      button.label = reinterpret_cast<LPCWSTR>(added[index].iString);
    bar.description.buttons.push_back(std::move(button));
  }
  display::redraw_menu_bar();
}

void Bar_Destroy(HWND window) {
  BarTables& state = tables();
  auto found = state.bars.find(window);
  if (found == state.bars.end()) return;
  // Taken out of the table before the rest is torn down, so that find_menu_bar no longer returns
  // this bar to anything called from the steps below. The object itself is freed when this
  // function returns.
  std::unique_ptr<MenuBar> bar = std::move(found->second);
  state.bars.erase(found);
  unhook_parent(bar->parent);
  // Another parent's newer bar may have taken this top-level window's place on the screen; that
  // one must stay.
  auto shown = state.shown.find(bar->top_level);
  if (shown != state.shown.end() && shown->second == window) {
    state.shown.erase(shown);
    display::remove_menu_bar(bar->top_level);
  }
  // The bar owns the menu and bitmap of its description, so handles got through SHCMBM_GETMENU end
  // with the bar.
  if (bar->description.menu != nullptr) DestroyMenu(bar->description.menu);
  if (bar->description.images != nullptr) DeleteObject(bar->description.images);
}

LRESULT BarWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  MenuBar* bar = find_menu_bar(window);
  // Messages sent during CreateWindowExW arrive before create_menu_bar has entered the bar in the
  // table, and get the default handling.
  if (bar == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_BAR_PRESS:
      // The buttons may have changed since the tap was posted; press_button checks the index
      // again.
      press_button(window, static_cast<int>(wparam));
      return 0;
    case SHCMBM_OVERRIDEKEY:
      return TRUE;
    case SHCMBM_GETMENU:
      return reinterpret_cast<LRESULT>(bar->description.menu);
    case SHCMBM_GETSUBMENU: {
      BarButton* button = Bar_FindButton(*bar, static_cast<UINT>(lparam));
      // A popup of -1 marks a plain command button, which has no submenu to give.
      return button != nullptr && button->popup >= 0
                 ? reinterpret_cast<LRESULT>(GetSubMenu(bar->description.menu, button->popup))
                 : 0;
    }
    case TB_ENABLEBUTTON:
      // An unknown command answers FALSE and leaves the bar alone, without a redraw.
      if (Bar_FindButton(*bar, static_cast<UINT>(wparam)) == nullptr) return FALSE;
      Bar_EnableButton(*bar, static_cast<UINT>(wparam), TBSTATE_ENABLED, LOWORD(lparam) != 0);
      return TRUE;
    case TB_CHECKBUTTON:
      if (Bar_FindButton(*bar, static_cast<UINT>(wparam)) == nullptr) return FALSE;
      Bar_EnableButton(*bar, static_cast<UINT>(wparam), TBSTATE_CHECKED, LOWORD(lparam) != 0);
      return TRUE;
    case TB_ISBUTTONENABLED: {
      BarButton* button = Bar_FindButton(*bar, static_cast<UINT>(wparam));
      return button != nullptr && (button->state & TBSTATE_ENABLED) != 0 ? TRUE : FALSE;
    }
    case TB_BUTTONCOUNT:
      return static_cast<LRESULT>(bar->description.buttons.size());
    case TB_ADDBUTTONS:
      Bar_AddButtons(*bar, reinterpret_cast<const TBBUTTON*>(lparam), static_cast<int>(wparam));
      return TRUE;
    case TB_SETTOOLTIPS: {
      auto texts = reinterpret_cast<const LPCWSTR*>(lparam);
      bar->tooltips.clear();
      // Texts are copied, so the caller may free its array afterwards. A null entry becomes an
      // empty text to keep later tooltips in step with their buttons; a null array just clears the
      // list.
      for (WPARAM index = 0; texts != nullptr && index < wparam; ++index) {
        bar->tooltips.emplace_back(texts[index] != nullptr ? texts[index] : u"");
      }
      display::redraw_menu_bar();
      return TRUE;
    }
    case WM_NCDESTROY:
      Bar_Destroy(window::masked(window));
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void register_bar_class() {
  if (window::find_class(BarClass) != nullptr) return;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = BarWindowProc;
  window_class.lpszClassName = BarClass;
  RegisterClassW(&window_class);
}

std::u16string load_label(HINSTANCE instance, UINT id) {
  LPCWSTR text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource's own text instead of
  // copying it. That text need not end in a null, so the returned length decides where the label
  // stops.
  int length = LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 && text != nullptr ? std::u16string(text, static_cast<size_t>(length))
                                       : std::u16string();
}

// The bar of a menu bar resource, with its menu: the menu resource it names, or one item
// per button.
bool describe_bar_resource(const MenuBarTemplate& resource, HINSTANCE instance,
                           BarDescription& description) {
  for (int index = 0; resource.buttons != nullptr && index < resource.button_count; ++index) {
    const MenuBarButtonTemplate& entry = resource.buttons[index];
    BarButton button;
    button.image = entry.image;
    button.command = entry.command;
    button.state = entry.state;
    button.style = entry.style;
    button.label = load_label(instance, entry.label);
    // NOMENU becomes -1, since the rest of the code takes any popup number from 0 up as a position
    // in the menu.
    button.popup = entry.popup == NOMENU ? -1 : entry.popup;
    description.buttons.push_back(std::move(button));
  }
  if (resource.menu != 0) {
    const MenuTemplate* menu = window::find_menu_template(resource.menu);
    // The description keeps its buttons but has no menu yet; SHCreateMenuBar reports the failure.
    if (menu == nullptr) return false;
    description.menu = menu_from_template(menu->items, menu->item_count);
    return true;
  }
  // With no menu resource the bar still gets a menu, so that SHCMBM_GETMENU has one to return.
  // Separators are left out, so an item's position may differ from its button's index.
  description.menu = create_menu();
  for (const BarButton& button : description.buttons) {
    if (!is_separator(button))
      AppendMenuW(description.menu, MF_STRING, button.command, button.label.c_str());
  }
  return true;
}

// SHCMBF_HMENU: a button per item of a menu resource, popups opening their items.
bool describe_menu_resource(WORD id, BarDescription& description) {
  const MenuTemplate* menu = window::find_menu_template(id);
  if (menu == nullptr) return false;
  description.menu = menu_from_template(menu->items, menu->item_count);
  for (int index = 0; index < menu->item_count; ++index) {
    const MenuItemTemplate& item = menu->items[index];
    BarButton button;
    button.command = item.id;
    button.label = item.text != nullptr ? item.text : u"";
    if ((item.flags & MF_POPUP) != 0) {
      // Buttons and top-level items are made in step, so the item's index is also the position
      // GetSubMenu needs: a popup in the second item gets 1.
      button.popup = index;
      button.style = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;
    }
    description.buttons.push_back(std::move(button));
  }
  return true;
}

}  // namespace

// The table keeps ownership; the pointer is good only until the bar's window is destroyed. Null
// when the handle is not a bar's.
MenuBar* find_menu_bar(HWND bar_window) {
  auto found = tables().bars.find(window::masked(bar_window));
  return found != tables().bars.end() ? found->second.get() : nullptr;
}

MenuBar* menu_bar_of_parent(HWND parent) {
  parent = window::masked(parent);
  // A search through all bars, as the table is keyed by bar window. It has one answer because
  // create_menu_bar allows a parent one bar.
  for (auto& [window, bar] : tables().bars) {
    if (bar->parent == parent) return bar.get();
  }
  return nullptr;
}

// Takes over the description's menu and bitmap in every case: they pass to the new bar, or are
// destroyed here on failure, so callers must not free them.
HWND create_menu_bar(HWND parent, BarDescription description) {
  parent = window::masked(parent);
  HWND top_level = window::top_level_of(parent);
  if (top_level == nullptr) {
    if (description.menu != nullptr) DestroyMenu(description.menu);
    if (description.images != nullptr) DeleteObject(description.images);
    return nullptr;
  }
  register_bar_class();
  // A parent has one bar: a new one replaces the old.
  if (MenuBar* old = menu_bar_of_parent(parent)) DestroyWindow(old->window);
  // The window has no size because the screen code draws the bar; it exists to receive messages
  // and to be the handle programs hold.
  HWND window =
      CreateWindowExW(0, BarClass, u"", WS_POPUP, 0, 0, 0, 0, top_level, nullptr, nullptr, nullptr);
  if (window == nullptr) {
    if (description.menu != nullptr) DestroyMenu(description.menu);
    if (description.images != nullptr) DeleteObject(description.images);
    return nullptr;
  }
  auto bar = std::make_unique<MenuBar>();
  bar->window = window;
  bar->parent = parent;
  bar->top_level = top_level;
  bar->description = std::move(description);
  tables().bars[window] = std::move(bar);
  LONG_PTR own = GetWindowLongW(parent, GWL_WNDPROC);
  // If our procedure is still in place, the saved one must be kept. Storing ours as the parent's
  // own would make ParentHookProc call itself without end.
  if (own != reinterpret_cast<LONG_PTR>(&ParentHookProc)) {
    tables().hooked[parent] = reinterpret_cast<WNDPROC>(own);
    SetWindowLongW(parent, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentHookProc));
  }
  // From here the new bar is the one on screen, even if another parent under this top-level window
  // had one there.
  tables().shown[top_level] = window;
  display::set_menu_bar(top_level, client_for(window));
  return window;
}

void press_button(HWND bar_window, int index) {
  // A press while a popup is open closes it.
  if (tracking_popup()) {
    cancel_tracking();
    return;
  }
  MenuBar* bar = find_menu_bar(bar_window);
  if (bar == nullptr || index < 0 ||
      static_cast<size_t>(index) >= bar->description.buttons.size()) {
    return;
  }
  // A copy, because the popup's modal loop and the parent's handlers can change or destroy the bar
  // while this press is still running.
  const BarButton button = bar->description.buttons[static_cast<size_t>(index)];
  // The one check for disabled buttons, needed because neither the tap nor the key path makes it.
  if (is_separator(button) || is_hidden(button) || (button.state & TBSTATE_ENABLED) == 0) return;
  HWND parent = bar->parent;
  if (button.popup >= 0) {
    HMENU popup = GetSubMenu(bar->description.menu, button.popup);
    if (popup == nullptr) return;
    // Returns only when the popup has closed, with 0 if nothing was chosen. The bar may be gone by
    // then, so the lines below use only the saved parent, and check that it still exists.
    UINT chosen = track_popup(popup, parent, popup_place(*bar, index), true, button.popup);
    if (chosen != 0 && find_window(parent) != nullptr) {
      SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    }
    return;
  }
  // Only the low 16 bits of the command are sent. The lparam names the bar for a button, while a
  // popup's choice above sends 0.
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button.command), 0),
               reinterpret_cast<LPARAM>(bar->window));
}

void mirror_menu_bar(HWND from_top_level, HWND to_window) {
  // Uses the bar now shown for the top-level window, so a popup window shows and taps the very
  // same bar. The shown table is not changed, and without a bar nothing happens.
  auto shown = tables().shown.find(window::masked(from_top_level));
  if (shown == tables().shown.end()) return;
  display::set_menu_bar(to_window, client_for(shown->second));
}

}  // namespace corv::menus

using namespace corv::menus;

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  if (info == nullptr) return FALSE;
  // Cleared before the checks below, so that a failed call does not leave an old handle behind.
  info->hwndMB = nullptr;
  if (info->cbSize != sizeof(SHMENUBARINFO) && info->cbSize != SHMENUBARINFO_HANDHELD_SIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (corv::window::find_window(info->hwndParent) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  BarDescription description;
  bool described = true;
  // The flags are tried in this order: an empty bar wins over SHCMBF_HMENU, and without either the
  // id names a menu bar resource.
  if ((info->dwFlags & SHCMBF_EMPTYBAR) != 0) {
    description.menu = create_menu();
  } else if ((info->dwFlags & SHCMBF_HMENU) != 0) {
    described = describe_menu_resource(static_cast<WORD>(info->nToolBarId), description);
  } else {
    const MenuBarTemplate* resource =
        corv::window::find_menu_bar_template(static_cast<WORD>(info->nToolBarId));
    described =
        resource != nullptr && describe_bar_resource(*resource, info->hInstRes, description);
  }
  if (!described) {
    // The description has not yet been passed to create_menu_bar, so its menu is still ours to
    // destroy. The bitmap is loaded only after this point.
    if (description.menu != nullptr) DestroyMenu(description.menu);
    corv::LogLine("menubar.error").add("resource", info->nToolBarId).write();
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return FALSE;
  }
  if (info->nBmpId > 0) {
    description.images = LoadBitmapW(info->hInstRes, MAKEINTRESOURCEW(info->nBmpId));
    description.image_count = info->cBmpImages;
  }
  if ((info->dwFlags & SHCMBF_COLORBK) != 0) {
    description.coloured = true;
    description.background = info->clrBk;
  }
  info->hwndMB = create_menu_bar(info->hwndParent, std::move(description));
  return info->hwndMB != nullptr ? TRUE : FALSE;
}

BOOL DrawMenuBar(HWND window) {
  // The window is only checked to exist; the redraw is for the screen's menu bar, whichever window
  // it belongs to.
  if (corv::window::find_window(window) == nullptr) return FALSE;
  corv::display::redraw_menu_bar();
  return TRUE;
}
