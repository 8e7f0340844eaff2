// MessageBoxW: a modal box across the screen with its icon, its text and its answers on
// the soft keys; or, where no box is to be drawn, a line in the device log and the left
// key's answer at once.
//
//   +------------------------+  title bar: the caption
//   |                        |
//   |------------------------|
//   | [!]  The text, broken  |  the box, centred between the bars
//   |      into lines        |
//   |------------------------|
//   |                        |
//   +------------------------+
//   |   OK          Отмена   |  menu bar: the answers
//   +------------------------+
#include <algorithm>
#include <map>

#include "base/device.h"
#include "base/device_log.h"
#include "display/backend.h"
#include "display/screen.h"
#include "window/dialog_manager.h"
#include "window/menu_system.h"
#include "window/window_system.h"

namespace corv::window {
namespace {

// A drawn message box is a window procedure and a nested loop joined by one BoxState that lives on
// show_box's stack. MessageBoxW first decides whether to draw; if not, it logs and returns the
// left key's answer. Otherwise show_box registers the state in open_boxes, gives the box a menu
// bar and runs the loop. Keys, bar commands and WM_CLOSE all end in Box_Answer, which stores the
// first answer; the loop sees it, and show_box restores the owner and destroys the window. The
// state must leave open_boxes before show_box returns, since the map holds bare pointers.
constexpr const WCHAR* MessageBoxClass = u"MessageBox";

constexpr COLORREF BoxColour = RGB(255, 255, 255);
constexpr COLORREF RuleColour = RGB(16, 40, 96);
constexpr COLORREF TextColour = RGB(0, 0, 0);
constexpr int PaddingAt96Dpi = 8;
constexpr int IconSideAt96Dpi = 24;
constexpr int RuleWidth = 2;

// The name goes to the device log and stays English in any locale; the label is what the user sees
// on the key.
struct Answer {
  int id = 0;  // 0: no such key
  const char* name = "";
  std::u16string label;
};

// The answers of a box: the left and right soft keys, and what Back (Escape) answers.
struct Answers {
  Answer left;
  Answer right;
  Answer back;
};

// There are two soft keys, so with MB_YESNOCANCEL Cancel can be reached only through Back. A plain
// OK box answers IDOK to Back as well, and a type not listed here is treated as an OK box.
Answers answers_for(UINT type) {
  // Searching backwards from position 0 makes this a prefix test: "ru_RU" matches, "en_RU" does
  // not.
  bool russian = device_config().locale.rfind("ru", 0) == 0;
  Answer ok{IDOK, "OK", u"OK"};
  Answer cancel{IDCANCEL, "Cancel", russian ? u"Отмена" : u"Cancel"};
  Answer yes{IDYES, "Yes", russian ? u"Да" : u"Yes"};
  Answer no{IDNO, "No", russian ? u"Нет" : u"No"};
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return Answers{ok, cancel, cancel};
    case MB_YESNO:
      return Answers{yes, no, no};
    case MB_YESNOCANCEL:
      return Answers{yes, no, cancel};
    default:
      return Answers{ok, Answer{}, ok};
  }
}

const char* answer_name(const Answers& answers, int id) {
  for (const Answer* answer : {&answers.left, &answers.right, &answers.back}) {
    if (answer->id == id) return answer->name;
  }
  return "none";
}

// Owned by show_box for the length of its loop. The window procedure writes the answer and the
// loop's condition reads it.
struct BoxState {
  std::u16string text;
  UINT type = MB_OK;
  Answers answers;
  int answer = 0;  // 0 until answered
};

// Keyed by window so that nested boxes keep separate answers. The map is never freed, so no
// destructor order at exit can pull it from under a late message.
std::map<HWND, BoxState*>& open_boxes() {
  static auto* boxes = new std::map<HWND, BoxState*>;
  return *boxes;
}

// "screen" forces drawing, "auto" draws only when a display is wanted, and any other setting means
// the box is answered without being shown.
bool boxes_drawn() {
  const std::string& where = device_config().message_boxes;
  return where == "screen" || (where == "auto" && display::display_wanted());
}

HFONT box_font() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// The icon: a square in the kind's colour with its sign.
void draw_icon(HDC context, UINT type, const RECT& place) {
  COLORREF colour = 0;
  const WCHAR* sign = nullptr;
  COLORREF sign_colour = RGB(255, 255, 255);
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      colour = RGB(200, 0, 0);
      sign = u"\u00D7";
      break;
    case MB_ICONWARNING:
      colour = RGB(255, 200, 0);
      sign = u"!";
      sign_colour = RGB(0, 0, 0);
      break;
    case MB_ICONINFORMATION:
      colour = RGB(16, 80, 200);
      sign = u"i";
      break;
    case MB_ICONQUESTION:
      colour = RGB(16, 80, 200);
      sign = u"?";
      break;
    default:
      return;
  }
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(context, &place, brush);
  DeleteObject(brush);
  RECT text = place;
  SetTextColor(context, sign_colour);
  DrawTextW(context, sign, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

bool has_icon(UINT type) { return (type & MB_ICONMASK) != 0; }

// Where the text goes in a box of a width.
RECT text_place(UINT type, int width) {
  int padding = scaled(PaddingAt96Dpi);
  int left = padding + (has_icon(type) ? scaled(IconSideAt96Dpi) + padding : 0);
  return RECT{left, padding + RuleWidth, width - padding, 0};
}

// Measures on a memory context with DT_CALCRECT, which draws nothing. The font, the width and the
// wrapping flags have to match those in Box_Paint, or the lines would break differently from the
// measured height.
int text_height(const std::u16string& text, UINT type, int width) {
  HDC context = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(context, box_font());
  RECT place = text_place(type, width);
  place.bottom = place.top;
  int height = DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &place,
                         DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
  SelectObject(context, previous);
  DeleteDC(context);
  return height;
}

void Box_Paint(HWND window, const BoxState& state) {
  PAINTSTRUCT paint{};
  HDC context = BeginPaint(window, &paint);
  if (context == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  HBRUSH face = CreateSolidBrush(BoxColour);
  HBRUSH rule = CreateSolidBrush(RuleColour);
  FillRect(context, &client, face);
  RECT top_rule{0, 0, client.right, RuleWidth};
  RECT bottom_rule{0, client.bottom - RuleWidth, client.right, client.bottom};
  FillRect(context, &top_rule, rule);
  FillRect(context, &bottom_rule, rule);
  // The brushes were only passed to FillRect, never selected into the context, so they can be
  // deleted before painting ends.
  DeleteObject(face);
  DeleteObject(rule);
  HGDIOBJ previous = SelectObject(context, box_font());
  SetBkMode(context, TRANSPARENT);
  int padding = scaled(PaddingAt96Dpi);
  int side = scaled(IconSideAt96Dpi);
  draw_icon(context, state.type,
            RECT{padding, padding + RuleWidth, padding + side, padding + RuleWidth + side});
  RECT text = text_place(state.type, client.right);
  text.bottom = client.bottom - padding;
  // Has to follow draw_icon, which sets the text colour for its sign.
  SetTextColor(context, TextColour);
  // DT_NOPREFIX shows an ampersand in the text as it is, instead of underlining the next letter.
  DrawTextW(context, state.text.c_str(), static_cast<int>(state.text.size()), &text,
            DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(context, previous);
  EndPaint(window, &paint);
}

// The first answer wins: a second key press before the loop ends changes nothing. An id of 0 is
// refused because 0 in the state means "not answered yet".
void Box_Answer(HWND window, int id) {
  auto found = open_boxes().find(masked(window));
  if (found == open_boxes().end() || id == 0 || found->second->answer != 0) return;
  found->second->answer = id;
  // Storing the answer wakes nobody. The empty message makes a waiting GetMessageW return, so that
  // the modal loop can test its condition again.
  PostMessageW(window, WM_NULL, 0, 0);
}

LRESULT MessageBoxProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages sent while CreateWindowExW runs, or after the entry is erased, find no state here, so
  // each case has to cope with null.
  auto found = open_boxes().find(masked(window));
  BoxState* state = found != open_boxes().end() ? found->second : nullptr;
  switch (message) {
    case WM_PAINT:
      if (state == nullptr) break;
      Box_Paint(window, *state);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is erased, because Box_Paint fills the whole client area itself;
      // erasing first would only flicker.
      return 1;
    case WM_COMMAND:
      Box_Answer(window, LOWORD(wparam));
      return 0;
    case WM_KEYDOWN:
      if (state == nullptr) return 0;
      if (wparam == VK_RETURN) Box_Answer(window, state->answers.left.id);
      if (wparam == VK_ESCAPE) Box_Answer(window, state->answers.back.id);
      return 0;
    // Does not go on to DefWindowProcW, which would destroy the window. Closing counts as Back,
    // and show_box does the destroying.
    case WM_CLOSE:
      if (state != nullptr) Box_Answer(window, state->answers.back.id);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void register_box_class() {
  // Runs before every box, so only the first call registers the class.
  if (find_class(MessageBoxClass) != nullptr) return;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = MessageBoxProc;
  window_class.lpszClassName = MessageBoxClass;
  RegisterClassW(&window_class);
}

// The returned menu passes to the bar that is made from the description. Each button's command is
// the answer's id, which comes back to the box as WM_COMMAND.
menus::BarDescription bar_for(const Answers& answers) {
  menus::BarDescription description;
  description.menu = menus::create_menu();
  for (const Answer* answer : {&answers.left, &answers.right}) {
    // A plain OK box has no right answer and so gets a single button.
    if (answer->id == 0) continue;
    menus::BarButton button;
    button.command = static_cast<UINT>(answer->id);
    button.label = answer->label;
    button.style = TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE;
    description.buttons.push_back(button);
    AppendMenuW(description.menu, MF_STRING, button.command, button.label.c_str());
  }
  return description;
}

void log_box(LPCWSTR text, LPCWSTR caption, UINT type, HWND owner, const char* answer, bool drawn) {
  LogLine("msgbox")
      .add("text", text)
      .add("caption", caption)
      .add("type", static_cast<int64_t>(type))
      .add("owner", owner != nullptr)
      .add("drawn", drawn)
      .add("answer", answer)
      .write();
}

// The box on the screen, and its loop until it is answered.
int show_box(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  register_box_class();
  BoxState state;
  state.text = text;
  state.type = type;
  state.answers = answers_for(type);
  display::ScreenLayout layout = display::current_layout();
  RECT area = layout.client_area();
  int padding = scaled(PaddingAt96Dpi);
  // The taller of text and icon decides. At 96 DPI, text 40 high beside a 24 high icon gives 40 +
  // 2 * 8 + 2 * 2 = 60.
  int height = std::max(text_height(text, type, layout.width),
                        has_icon(type) ? scaled(IconSideAt96Dpi) : 0) +
               2 * padding + 2 * RuleWidth;
  // A text too long for the screen gets a box as high as the client area, and DrawTextW clips what
  // does not fit. A 60 high box in an area from 26 to 294 starts at 26 + (268 - 60) / 2 = 130.
  height = std::min<int>(height, area.bottom - area.top);
  int top = area.top + (area.bottom - area.top - height) / 2;
  HWND owner_top = top_level_of(owner);
  HWND box = CreateWindowExW((type & MB_TOPMOST) != 0 ? WS_EX_TOPMOST : 0, MessageBoxClass,
                             caption.c_str(), WS_POPUP, 0, top, layout.width, height, owner_top,
                             nullptr, nullptr, nullptr);
  if (box == nullptr) return 0;
  // Must come before the window is shown and its bar can send commands, or an answer would find no
  // state to go to.
  open_boxes()[box] = &state;
  menus::create_menu_bar(box, bar_for(state.answers));

  // Only an owner that was enabled is disabled and later enabled again. A box opened over an
  // already disabled owner thus leaves it disabled for whoever disabled it.
  bool disabled_owner = owner_top != nullptr && IsWindowEnabled(owner_top);
  if (disabled_owner) EnableWindow(owner_top, FALSE);
  ShowWindow(box, SW_SHOW);
  // The second condition ends the loop when something else destroys the box, since no answer could
  // arrive after that.
  run_modal_loop([&] { return state.answer != 0 || find_window(box) == nullptr; });
  // The owner may have gone during the loop, hence the lookup. It is enabled before the box is
  // destroyed so that it can take the activation back.
  if (disabled_owner && find_window(owner_top) != nullptr) EnableWindow(owner_top, TRUE);
  open_boxes().erase(box);
  if (find_window(box) != nullptr) DestroyWindow(box);
  // A box destroyed unanswered counts as Back: IDNO for MB_YESNO, IDOK for a plain OK box.
  return state.answer != 0 ? state.answer : state.answers.back.id;
}

}  // namespace
}  // namespace corv::window

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  using namespace corv::window;
  std::u16string shown_text = text != nullptr ? text : u"";
  // The platform's caption when none is given.
  std::u16string shown_caption = caption != nullptr ? caption : u"Error";
  Answers answers = answers_for(type);
  // Nobody can answer an undrawn box, so the caller gets the left key at once: IDYES for both
  // yes/no types, IDOK for the others.
  if (!boxes_drawn()) {
    log_box(shown_text.c_str(), shown_caption.c_str(), type, owner, answers.left.name, false);
    return answers.left.id;
  }
  int answer = show_box(owner, shown_text, shown_caption, type);
  log_box(shown_text.c_str(), shown_caption.c_str(), type, owner, answer_name(answers, answer),
          true);
  return answer;
}
