// Tests of the common controls (date and time picker, list view, image lists) on small
// modeless dialogs of the headless screen: in-memory templates, keys and taps as the
// device command gives them, what the dialog was notified of, and pixels of the screen.
#pragma once

#include <functional>
#include <vector>

#include "corv/controls.h"
#include "corv/resources.h"
#include "platform/display/display_fixture.h"

namespace corv::testing {

// One WM_NOTIFY or WM_COMMAND the dialog received, with the fields of the records the
// tests look at.
struct SeenNotification {
  UINT_PTR id = 0;
  UINT code = 0;         // the NMHDR's code; for WM_COMMAND the notification code
  bool command = false;  // a WM_COMMAND rather than a WM_NOTIFY
  SYSTEMTIME time{};     // DTN_DATETIMECHANGE's time
  int item = -1;         // a list view notification's item
  UINT new_state = 0;    // LVN_ITEMCHANGED's states
  UINT old_state = 0;
  UINT action = 0;                    // a tree view notification's action
  HTREEITEM tree_item = nullptr;      // its itemNew
  HTREEITEM tree_old_item = nullptr;  // its itemOld
  UINT tree_state = 0;                // itemNew's state
};

class CommonControlTest : public DisplayTest {
 protected:
  CommonControlTest();
  ~CommonControlTest() override;

  // Makes and shows a modeless dialog from the template (its controls in dialog units of
  // the template's font), paints it, and returns it. The dialog procedure records what
  // the dialog is notified of.
  HWND open(const DialogTemplate& dialog_template);
  HWND item(WORD id) const { return GetDlgItem(dialog_, id); }
  // A key pressed and released as `corv key` gives it, and everything that follows handled.
  void press(WPARAM key);
  void press(const std::vector<WPARAM>& keys);
  // A tap at a point of a control (its own pixels), as `corv tap` gives it.
  void tap(HWND control, int x, int y);
  // Paints what is pending and presents the screen.
  void paint();
  // A pixel of a control (its own coordinates) on the presented screen.
  COLORREF pixel(HWND control, int x, int y);
  // The first and last+1 x of the pixels of a colour on a row of a control, looking from x
  // = from up to x = to (-1: the right edge); {0, 0} if none.
  std::pair<int, int> span_of(HWND control, int y, COLORREF colour, int from = 0, int to = -1);
  // Counts pixels of a colour in a rectangle of a control.
  int count_of(HWND control, const RECT& rect, COLORREF colour);

  HWND dialog_ = nullptr;

 public:
  static std::vector<SeenNotification> notifications;
  // When set, the dialog answers each WM_NOTIFY (after recording it) with what this returns.
  static inline std::function<LRESULT(HWND dialog, NMHDR& header)> answer_notify;
  static INT_PTR CALLBACK NotifiedDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
};

}  // namespace corv::testing
