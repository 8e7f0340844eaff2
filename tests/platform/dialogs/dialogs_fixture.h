// Dialog, menu bar and message box tests on the headless screen: a resource table with
// the program's strings, menus and bars and the tests' own templates, a recording dialog
// procedure, and scripts of steps that run inside the modal loops.
#pragma once

#include <functional>
#include <vector>

#include "corv/controls.h"
#include "corv/resources.h"
#include "corv/shell_ui.h"
#include "platform/display/display_fixture.h"

namespace corv::testing {

// Screen geometry of DisplayTest's 240 x 320 screen at 96 dpi.
constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;
constexpr int BarHeight = 26;
constexpr RECT ClientArea{0, BarHeight, ScreenWidth, ScreenHeight - BarHeight};
constexpr RECT MenuBarArea{0, ScreenHeight - BarHeight, ScreenWidth, ScreenHeight};

// The tests' own dialog templates and bitmaps.
constexpr WORD PlainDialog = 901;     // "Plain", one static and two buttons
constexpr WORD ControlsDialog = 902;  // buttons of every kind and a recorder child
constexpr WORD PictureDialog = 903;   // a picture control of PictureBitmap
constexpr WORD PictureBitmap = 950;   // 4 x 3: red top row, green below, blue right column
constexpr WORD MissingClassDialog = 904;

// Further picture controls of PictureDialog, in frames of 1 x 1 dialog units.
constexpr WORD PictureTinyFrameId = 101;
constexpr WORD PictureCentredId = 102;

// Controls of ControlsDialog.
constexpr WORD PushId = 1001;
constexpr WORD DefaultPushId = 1002;
constexpr WORD AutoCheckId = 1003;
constexpr WORD PlainCheckId = 1004;
constexpr WORD RadioOneId = 1005;
constexpr WORD RadioTwoId = 1006;
constexpr WORD DisabledPushId = 1007;
constexpr WORD RecorderChildId = 1008;
constexpr WORD NumberId = 1009;

class DialogTest : public DisplayTest {
 protected:
  DialogTest();
  ~DialogTest() override;

  // Runs the steps one after another from posted messages, each after what the previous
  // one posted has been handled; they run inside whatever modal loop is open then.
  void run_steps(std::vector<std::function<void()>> steps);
  // Opens a template with the recording procedure (blocking until EndDialog).
  INT_PTR open_dialog(WORD id, HWND owner = nullptr, LPARAM parameter = 0);
  // Paints what is pending of a window and its children now, and presents the screen.
  static void paint_now(HWND window);
  // Counts pixels of a colour in a screen rectangle.
  static int count_pixels(const RECT& area, COLORREF colour);
  // Counts the neutral dark pixels (black text antialiased on white).
  static int count_dark_grey(const RECT& area);
  // Counts pixels of any other colour.
  static int count_other_pixels(const RECT& area, COLORREF colour);
  // The middle of a control, in screen pixels.
  static POINT centre_of(HWND control);
  // A tap (press and release) at a screen point, as `corv tap` gives it.
  static void tap(POINT point);

 public:
  // The recording dialog procedure: messages go to WindowTest::seen (and on_message);
  // WM_INITDIALOG sets dialog and answers init_answer; dialog_answers answer by message.
  static INT_PTR CALLBACK RecordingDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  static HWND dialog;
  static INT_PTR init_answer;
  static std::function<void(HWND)> on_init;
  static std::map<UINT, INT_PTR> dialog_answers;

 private:
  HWND script_window_ = nullptr;
};

}  // namespace corv::testing
