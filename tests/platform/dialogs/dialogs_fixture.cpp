/*
 * Runs real modal dialogs from built-in templates and lets a test act inside them. The constructor
 * registers the resources and resets the shared statics; open_dialog then blocks in the modal loop
 * while RecordingDialog records messages and calls the test's handlers. run_steps has to come
 * before open_dialog: it only posts a message to a hidden window, and the modal loop delivers it,
 * one step per message. The destructor drops the handlers before it destroys the windows. The
 * remaining helpers send stylus taps and count pixels on the presented screen.
 */
#include "platform/dialogs/dialogs_fixture.h"

#include <iterator>

#include "app/resources/menu_bars.h"
#include "app/resources/string_table.h"
#include "display/screen.h"
#include "gdi/surface.h"
#include "window/window_system.h"

namespace corv::testing {

// Set at each WM_INITDIALOG and not cleared when the dialog ends, so a nested dialog replaces its
// owner here.
HWND DialogTest::dialog = nullptr;
INT_PTR DialogTest::init_answer = TRUE;
std::function<void(HWND)> DialogTest::on_init;
// Fixed answers by message. WM_INITDIALOG never looks here; it uses init_answer.
std::map<UINT, INT_PTR> DialogTest::dialog_answers;

namespace {

constexpr const WCHAR* ScriptClass = u"DialogTestScript";
constexpr UINT WM_NEXT_STEP = WM_APP + 100;

std::vector<std::function<void()>> script;
size_t next_step = 0;

LRESULT ScriptProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_NEXT_STEP) return DefWindowProcW(window, message, wparam, lparam);
  // Ignores a step message that arrives after the script was cleared or has run out.
  if (next_step >= script.size()) return 0;
  // Copied, and the index moved on, before the call: a step may itself call run_steps, which
  // replaces the vector that holds it.
  std::function<void()> step = script[next_step++];
  step();
  // Posted after the step has run, so messages the step posted are ahead of the next step in the
  // queue.
  if (next_step < script.size()) PostMessageW(window, WM_NEXT_STEP, 0, 0);
  return 0;
}

// A 24-bit bottom-up BMP file of the picture: red top row, green below, a blue right
// column over both.
std::vector<BYTE> picture_bmp() {
  constexpr int Width = 4;
  constexpr int Height = 3;
  constexpr int RowBytes = 12;  // 4 pixels x 3 bytes, already a multiple of 4
  // 54 bytes of headers (14 + 40) and 12 * 3 bytes of pixels make 90. The zero fill also supplies
  // the header fields not set below.
  std::vector<BYTE> file(54 + RowBytes * Height, 0);
  // Writes the low byte first, as BMP needs: 90 becomes 5A 00 00 00.
  auto put32 = [&](size_t at, uint32_t value) {
    for (int byte = 0; byte < 4; ++byte) file[at + byte] = static_cast<BYTE>(value >> (8 * byte));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, Width);
  put32(22, Height);
  file[26] = 1;
  file[28] = 24;
  for (int row = 0; row < Height; ++row) {  // bottom row first
    int y = Height - 1 - row;
    for (int x = 0; x < Width; ++x) {
      BYTE* pixel = &file[54 + row * RowBytes + x * 3];  // blue, green, red
      // Tested before the row, so the top right pixel is blue and not red.
      if (x == Width - 1) {
        pixel[0] = 255;
      } else if (y == 0) {
        pixel[2] = 255;
      } else {
        pixel[1] = 255;
      }
    }
  }
  return file;
}

// Built once and kept for the whole run, because the bitmap resource holds a pointer to these
// bytes.
const std::vector<BYTE>& picture_bytes() {
  static const std::vector<BYTE> bytes = picture_bmp();
  return bytes;
}

// The last four numbers are x, y, cx and cy in dialog units. The template units test repeats them,
// so change both together.
const DialogItemTemplate PlainItems[] = {
    {WC_STATIC, u"Label", 100, SS_LEFT, 2, 2, 60, 10},
    {WC_BUTTON, u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 20, 40, 14},
    {WC_BUTTON, u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 55, 20, 40, 14},
};

// The order is the tab order the key tests expect. WS_GROUP on "One" starts the radio group and
// WS_GROUP on "Off" ends it.
const DialogItemTemplate ControlItems[] = {
    {WC_BUTTON, u"Push", PushId, BS_PUSHBUTTON | WS_TABSTOP, 2, 2, 40, 14},
    {WC_BUTTON, u"Default", DefaultPushId, BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 2, 40, 14},
    {WC_BUTTON, u"Auto", AutoCheckId, BS_AUTOCHECKBOX | WS_TABSTOP, 2, 20, 80, 10},
    {WC_BUTTON, u"Plain", PlainCheckId, BS_CHECKBOX | WS_TABSTOP, 2, 32, 80, 10},
    {WC_BUTTON, u"One", RadioOneId, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 2, 44, 80, 10},
    {WC_BUTTON, u"Two", RadioTwoId, BS_AUTORADIOBUTTON, 2, 56, 80, 10},
    {WC_BUTTON, u"Off", DisabledPushId, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED | WS_GROUP, 2, 68,
     40, 14},
    {u"RecorderClass", u"", RecorderChildId, WS_TABSTOP, 50, 68, 40, 14},
    {WC_STATIC, u"", NumberId, SS_LEFT, 2, 86, 80, 10},
};

const DialogItemTemplate PictureItems[] = {
    {WC_STATIC, MAKEINTRESOURCEW(PictureBitmap), 100, SS_BITMAP, 8, 8, 40, 40},
    // Frames too small for the bitmap: the plain one grows to it, the centring one keeps
    // its frame.
    {WC_STATIC, MAKEINTRESOURCEW(PictureBitmap), PictureTinyFrameId, SS_BITMAP, 60, 8, 1, 1},
    {WC_STATIC, MAKEINTRESOURCEW(PictureBitmap), PictureCentredId, SS_BITMAP | SS_CENTERIMAGE, 8,
     60, 1, 1},
};

const DialogItemTemplate MissingClassItems[] = {
    {u"NoSuchClass", u"", 100, 0, 0, 0, 10, 10},
};

constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

const DialogTemplate TestDialogs[] = {
    {PlainDialog, DialogStyle, u"Plain", u"System", 8, 4, 6, 100, 60, PlainItems,
     static_cast<int>(std::size(PlainItems))},
    {ControlsDialog, DialogStyle, u"Controls", u"System", 8, 0, 0, 100, 120, ControlItems,
     static_cast<int>(std::size(ControlItems))},
    {PictureDialog, DialogStyle, u"Picture", u"System", 8, 0, 0, 100, 120, PictureItems,
     static_cast<int>(std::size(PictureItems))},
    {MissingClassDialog, DialogStyle, u"Missing", u"System", 8, 0, 0, 50, 50, MissingClassItems, 1},
};

}  // namespace

DialogTest::DialogTest() {
  static BitmapResource bitmaps[1];
  bitmaps[0] = BitmapResource{PictureBitmap, picture_bytes().data(),
                              static_cast<DWORD>(picture_bytes().size()), nullptr};
  // Static, so the registered address stays valid until the destructor registers nullptr. Strings
  // and menus are the program's own; bitmaps and dialogs are the test's.
  static const ResourceTable table = {ProgramStrings,  ProgramStringCount,
                                      bitmaps,         1,
                                      ProgramMenus,    ProgramMenuCount,
                                      ProgramMenuBars, ProgramMenuBarCount,
                                      TestDialogs,     static_cast<int>(std::size(TestDialogs))};
  RegisterResources(&table);
  dialog = nullptr;
  init_answer = TRUE;
  on_init = nullptr;
  dialog_answers.clear();
  script.clear();
  next_step = 0;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = ScriptProc;
  window_class.lpszClassName = ScriptClass;
  RegisterClassW(&window_class);
}

DialogTest::~DialogTest() {
  // The tests' handlers capture their locals: none may run while the windows go.
  on_message = nullptr;
  on_init = nullptr;
  script.clear();
  // Stops when no top-level window is left or when one cannot be destroyed, which would otherwise
  // loop forever. It precedes UnregisterClassW, which fails while a window of the class exists.
  while (!window::window_table().top_level.empty() &&
         DestroyWindow(window::window_table().top_level.front())) {
  }
  UnregisterClassW(ScriptClass, nullptr);
  RegisterResources(nullptr);
  on_init = nullptr;
}

void DialogTest::run_steps(std::vector<std::function<void()>> steps) {
  // A later call in the same test reuses the window.
  if (script_window_ == nullptr || !IsWindow(script_window_)) {
    // Hidden: it never becomes active, so the keys keep going to the dialogs.
    script_window_ = CreateWindowExW(0, ScriptClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                     nullptr, nullptr);
  }
  script = std::move(steps);
  next_step = 0;
  PostMessageW(script_window_, WM_NEXT_STEP, 0, 0);
}

INT_PTR DialogTest::open_dialog(WORD id, HWND owner, LPARAM parameter) {
  return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(id), owner, RecordingDialog, parameter);
}

INT_PTR CALLBACK DialogTest::RecordingDialog(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  WindowTest::seen.push_back({window, message, wparam, lparam});
  if (message == WM_INITDIALOG) {
    // Set before on_init runs, so that the handler can already use dialog and the helpers built on
    // it.
    dialog = window;
    if (on_init) on_init(window);
    return init_answer;
  }
  // The handler cannot choose the answer; that comes from dialog_answers, or is FALSE.
  if (WindowTest::on_message) WindowTest::on_message(window, message, wparam, lparam);
  if (auto answer = dialog_answers.find(message); answer != dialog_answers.end()) {
    return answer->second;
  }
  return FALSE;
}

void DialogTest::paint_now(HWND window) {
  UpdateWindow(window);
  display::present_now();
}

int DialogTest::count_pixels(const RECT& area, COLORREF colour) {
  display::present_now();
  gdi::Surface* surface = display::screen_surface();
  if (surface == nullptr) return 0;
  int count = 0;
  // Right and bottom edges are exclusive.
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      count += gdi::to_colorref(surface->pixel(x, y)) == colour ? 1 : 0;
    }
  }
  return count;
}

int DialogTest::count_dark_grey(const RECT& area) {
  display::present_now();
  gdi::Surface* surface = display::screen_surface();
  int count = 0;
  for (int y = area.top; surface != nullptr && y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      COLORREF pixel = gdi::to_colorref(surface->pixel(x, y));
      BYTE red = GetRValue(pixel);
      // Grey means three equal channels. Black counts too, 119 is the lightest that does, and 120
      // does not.
      count += red == GetGValue(pixel) && red == GetBValue(pixel) && red < 120 ? 1 : 0;
    }
  }
  return count;
}

int DialogTest::count_other_pixels(const RECT& area, COLORREF colour) {
  // A 10 x 4 area with 30 matching pixels gives 10. Without a screen surface the count is 0, so
  // the whole area is returned.
  return (area.right - area.left) * (area.bottom - area.top) - count_pixels(area, colour);
}

// In screen coordinates, as tap passes them on.
POINT DialogTest::centre_of(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void DialogTest::tap(POINT point) {
  display::stylus_event(point.x, point.y, display::StylusPhase::down);
  display::stylus_event(point.x, point.y, display::StylusPhase::up);
}

}  // namespace corv::testing
