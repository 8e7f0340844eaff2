#include "platform/controls/common_control_fixture.h"

#include "display/screen.h"
#include "gdi/surface.h"
#include "window/dialog_manager.h"
#include "window/window_system.h"

namespace corv::testing {

// Static because the dialog procedure is a plain callback with no fixture object; the constructor
// and destructor clear it so records don't leak between tests.
std::vector<SeenNotification> CommonControlTest::notifications;

namespace {

bool sent_by_list_view(const NMHDR& header) {
  window::Window* sender = window::find_window(header.hwndFrom);
  return sender != nullptr && sender->window_class != nullptr &&
         sender->window_class->name == WC_LISTVIEW;
}

SeenNotification read_notification(const NMHDR& header) {
  SeenNotification seen;
  seen.id = header.idFrom;
  seen.code = header.code;
  if (header.code == DTN_DATETIMECHANGE) {
    seen.time = reinterpret_cast<const NMDATETIMECHANGE&>(header).st;
  } else if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    seen.item = change.iItem;
    seen.new_state = change.uNewState;
    seen.old_state = change.uOldState;
  } else if (header.code == TVN_SELCHANGING || header.code == TVN_SELCHANGED ||
             header.code == TVN_ITEMEXPANDING || header.code == TVN_ITEMEXPANDED) {
    const auto& change = reinterpret_cast<const NMTREEVIEW&>(header);
    seen.action = change.action;
    seen.tree_item = change.itemNew.hItem;
    seen.tree_old_item = change.itemOld.hItem;
    seen.tree_state = change.itemNew.state;
  } else if (header.code == NM_CLICK && sent_by_list_view(header)) {
    // Only a list view's NM_CLICK is the larger record; others are a bare NMHDR.
    seen.item = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
  }
  return seen;
}

// A pixel of the screen as last presented.
COLORREF presented_pixel(int x, int y) {
  gdi::Surface* surface = display::screen_surface();
  // CLR_INVALID has its high byte set, which no RGB() value has, so without a surface no such
  // colour matches.
  return surface != nullptr ? gdi::to_colorref(surface->pixel(x, y)) : CLR_INVALID;
}

}  // namespace

CommonControlTest::CommonControlTest() { notifications.clear(); }

CommonControlTest::~CommonControlTest() {
  if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
  notifications.clear();
  answer_notify = nullptr;
}

INT_PTR CALLBACK CommonControlTest::NotifiedDialog(HWND dialog, UINT message, WPARAM wparam,
                                                   LPARAM lparam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_NOTIFY && lparam != 0) {
    auto& header = *reinterpret_cast<NMHDR*>(lparam);
    notifications.push_back(read_notification(header));
    if (answer_notify) SetWindowLongW(dialog, DWL_MSGRESULT, answer_notify(dialog, header));
    return TRUE;
  }
  if (message == WM_COMMAND) {
    SeenNotification seen;
    seen.id = LOWORD(wparam);
    seen.code = HIWORD(wparam);
    seen.command = true;
    notifications.push_back(seen);
    return TRUE;
  }
  return FALSE;
}

HWND CommonControlTest::open(const DialogTemplate& dialog_template) {
  dialog_ = window::create_dialog(dialog_template, nullptr, nullptr, NotifiedDialog, 0, false);
  if (dialog_ == nullptr) return nullptr;
  ShowWindow(dialog_, SW_SHOW);
  paint();
  return dialog_;
}

void CommonControlTest::press(WPARAM key) {
  display::key_event(key, true, false);
  display::key_event(key, false, false);
  pump();
}

void CommonControlTest::press(const std::vector<WPARAM>& keys) {
  // Each key is pumped before the next, so a later key meets the focus and state the earlier one
  // left.
  for (WPARAM key : keys) press(key);
}

void CommonControlTest::tap(HWND control, int x, int y) {
  RECT rect{};
  GetWindowRect(control, &rect);
  display::stylus_event(rect.left + x, rect.top + y, display::StylusPhase::down);
  display::stylus_event(rect.left + x, rect.top + y, display::StylusPhase::up);
  pump();
}

void CommonControlTest::paint() {
  // Order matters: handling messages may invalidate windows, UpdateWindow then paints the dialog,
  // and only then is the screen presented.
  pump();
  if (dialog_ != nullptr) UpdateWindow(dialog_);
  display::present_now();
}

COLORREF CommonControlTest::pixel(HWND control, int x, int y) {
  paint();
  RECT rect{};
  GetWindowRect(control, &rect);
  return presented_pixel(rect.left + x, rect.top + y);
}

std::pair<int, int> CommonControlTest::span_of(HWND control, int y, COLORREF colour, int from,
                                               int to) {
  paint();
  RECT rect{};
  GetWindowRect(control, &rect);
  int first = -1;
  int last = -1;
  if (to < 0) to = rect.right - rect.left;
  for (int x = from; x < to; ++x) {
    // Gaps don't end the span: matches at 10, 11 and 15 give {10, 16}.
    if (presented_pixel(rect.left + x, rect.top + y) != colour) continue;
    if (first < 0) first = x;
    last = x;
  }
  return first < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
}

int CommonControlTest::count_of(HWND control, const RECT& area, COLORREF colour) {
  paint();
  RECT rect{};
  GetWindowRect(control, &rect);
  int count = 0;
  // Bottom and right are exclusive, so {0, 0, 3, 2} looks at six pixels.
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      count += presented_pixel(rect.left + x, rect.top + y) == colour ? 1 : 0;
    }
  }
  return count;
}

}  // namespace corv::testing
