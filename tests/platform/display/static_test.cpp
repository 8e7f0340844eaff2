// The STATIC control: its parent's colours, redrawing only itself, its text and font,
// taps, and the common-controls start-up call.
#include <gtest/gtest.h>

#include "corv/controls.h"
#include "display/screen.h"
#include "gdi/surface.h"
#include "platform/display/display_fixture.h"

namespace corv::testing {
namespace {

constexpr COLORREF Yellow = RGB(255, 255, 0);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Grey = RGB(192, 192, 192);
constexpr COLORREF Red = RGB(200, 0, 0);
constexpr int TitleHeight = 26;
// The line is 200 by 30, with right and bottom exclusive. On the screen it covers rows 126 to 155,
// once the title bar is added.
constexpr RECT LinePlace{20, 100, 220, 130};  // in the parent's client area

class StaticTest : public DisplayTest {
 protected:
  // ParentProc calls this hook before it answers, so the colours are in the device context by the
  // time the control gets its brush. The hook cannot return a brush itself; that part is in
  // ParentProc.
  StaticTest() {
    // The parent colours the clock's text lines: yellow on black.
    on_message = [this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
      if (message == WM_CTLCOLORSTATIC && window == parent_ &&
          reinterpret_cast<HWND>(lparam) == coloured_) {
        SetTextColor(reinterpret_cast<HDC>(wparam), Yellow);
        SetBkColor(reinterpret_cast<HDC>(wparam), Black);
      }
    };
  }

  // A parent that answers WM_CTLCOLORSTATIC with the black brush for coloured_.
  void make_parent() {
    // The painter window is created with its own procedure and then switched to ParentProc, which
    // reaches the fixture through previous_. That pointer must be set before a child control asks
    // for its colours.
    parent_ = make_painter(Red);
    SetWindowLongW(parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentProc));
    previous_ = this;
  }

  // Call make_parent() first, as a child needs its parent. To get yellow on black, store the
  // handle in coloured_ before pump() paints the control; otherwise the parent gives the default
  // colours.
  HWND make_line(LPCWSTR text, DWORD style = SS_CENTER) {
    return CreateWindowExW(0, u"STATIC", text, WS_CHILD | WS_VISIBLE | style, LinePlace.left,
                           LinePlace.top, LinePlace.right - LinePlace.left,
                           LinePlace.bottom - LinePlace.top, parent_, nullptr, nullptr, nullptr);
  }

  // Counts the line's pixels of a colour on the screen.
  int line_pixels(COLORREF colour) {
    int count = 0;
    for (int y = LinePlace.top; y < LinePlace.bottom; ++y) {
      for (int x = LinePlace.left; x < LinePlace.right; ++x) {
        // Only exact matches count, so the blended pixels at the edges of letters belong to
        // neither colour.
        count += screen_pixel(x, y + TitleHeight) == colour ? 1 : 0;
      }
    }
    return count;
  }

  // Messages are recorded first, then shown to the hook, then answered. Repaints of the parent go
  // into paints, which lets a test prove that the parent was left alone.
  static LRESULT ParentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowTest::seen.push_back({window, message, wparam, lparam});
    if (WindowTest::on_message) WindowTest::on_message(window, message, wparam, lparam);
    if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lparam) == previous_->coloured_) {
      // A stock brush is owned by the system, so neither side has to delete it.
      return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
    }
    if (message == WM_PAINT) {
      PAINTSTRUCT paint{};
      HDC context = BeginPaint(window, &paint);
      DisplayTest::paints.push_back({window, paint.rcPaint, paint.fErase});
      RECT client{};
      GetClientRect(window, &client);
      HBRUSH red = CreateSolidBrush(Red);
      // The fill names the whole client area, but BeginPaint has clipped the context to the part
      // that needs painting.
      FillRect(context, &client, red);
      DeleteObject(red);
      EndPaint(window, &paint);
      return 0;
    }
    // Colour requests from controls other than coloured_ end here and get the default face.
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND parent_ = nullptr;
  HWND coloured_ = nullptr;
  // A window procedure is a plain function without a fixture argument, so the current test is kept
  // in a static member.
  static StaticTest* previous_;
};

StaticTest* StaticTest::previous_ = nullptr;

TEST_F(StaticTest, TextInTheParentsColoursAndAChangeRedrawsOnlyTheControl) {
  make_parent();
  coloured_ = make_line(u"");
  ASSERT_NE(coloured_, nullptr) << "STATIC registers itself at its first use";
  pump();
  EXPECT_EQ(line_pixels(Black), 200 * 30) << "an empty line is all background";

  display::reset_present_stats();
  paints.clear();
  seen.clear();
  SetWindowTextW(coloured_, u"Нет сигналов");
  pump();
  // The text is drawn in the parent's colours, inside the control only.
  EXPECT_GT(line_pixels(Yellow), 30);
  EXPECT_EQ(line_pixels(Yellow) + line_pixels(Black) > 200 * 30 * 9 / 10, true)
      << "antialiased edges aside, only the two colours";
  EXPECT_EQ(screen_pixel(LinePlace.left - 1, LinePlace.top + TitleHeight), Red);
  EXPECT_TRUE(paints.empty()) << "the parent is not repainted";
  bool asked_colours = false;
  for (const SeenMessage& message : seen) {
    asked_colours |= message.message == WM_CTLCOLORSTATIC && message.window == parent_ &&
                     reinterpret_cast<HWND>(message.lparam) == coloured_;
  }
  EXPECT_TRUE(asked_colours);
  RECT presented = bounds_of(display::present_stats().last);
  RECT line_on_screen{LinePlace.left, LinePlace.top + TitleHeight, LinePlace.right,
                      LinePlace.bottom + TitleHeight};
  // Only the text's pixels changed: what is presented lies inside the line.
  EXPECT_FALSE(gdi::is_empty(presented));
  EXPECT_TRUE(same_rect(gdi::intersection(presented, line_on_screen), presented))
      << describe(presented);

  WCHAR text[32] = {};
  EXPECT_EQ(GetWindowTextW(coloured_, text, 32), 12);
  EXPECT_EQ(std::u16string(text), u"Нет сигналов");
}

TEST_F(StaticTest, AParentWithoutColoursGetsTheDefaultFace) {
  make_parent();
  // The handle is deliberately not put in coloured_, so ParentProc passes the colour request on to
  // DefWindowProcW.
  HWND line = make_line(u"Alarm 4", SS_LEFT);
  pump();
  EXPECT_GT(line_pixels(Grey), 200 * 30 / 2);
  EXPECT_GT(line_pixels(Black), 10) << "black text";
  (void)line;
}

TEST_F(StaticTest, FontsAreKeptAndAlignmentMovesTheText) {
  make_parent();
  LOGFONTW description{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof description, &description);
  // A negative height asks for the character height, here 20 pixels, rather than the height of the
  // whole cell.
  description.lfHeight = -20;
  HFONT font = CreateFontIndirectW(&description);
  ASSERT_NE(font, nullptr);

  struct Case {
    DWORD style;
    int ink_left_min, ink_left_max;  // where the text starts, in the control
  };
  // The ranges leave room for the font's real width. A text 40 pixels wide in the 200 wide control
  // would start at 0, 80 and 160.
  const Case cases[] = {{SS_LEFT, 0, 3}, {SS_CENTER, 60, 110}, {SS_RIGHT, 140, 199}};
  for (const Case& row : cases) {
    coloured_ = make_line(u"12:30", row.style);
    EXPECT_EQ(SendMessageW(coloured_, WM_GETFONT, 0, 0), 0) << "the system font at first";
    SendMessageW(coloured_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(coloured_, WM_GETFONT, 0, 0)), font);
    pump();
    // Columns are searched from the left, so the first yellow pixel is the text's left edge. If
    // none is found, the -1 fails the lower bound in all three cases.
    int first_ink = -1;
    for (int x = LinePlace.left; x < LinePlace.right && first_ink < 0; ++x) {
      for (int y = LinePlace.top; y < LinePlace.bottom; ++y) {
        if (screen_pixel(x, y + TitleHeight) == Yellow) {
          first_ink = x - LinePlace.left;
          break;
        }
      }
    }
    EXPECT_GE(first_ink, row.ink_left_min) << "style " << row.style;
    EXPECT_LE(first_ink, row.ink_left_max) << "style " << row.style;
    // The next control takes the same place, so the old one goes first and the parent paints over
    // its ink. This also ends the font's use before DeleteObject.
    DestroyWindow(coloured_);
    pump();
  }
  DeleteObject(font);
}

TEST_F(StaticTest, TapsNotifyOnlyWithSsNotify) {
  make_parent();
  HWND plain = make_line(u"plain", SS_LEFT);
  pump();
  seen.clear();
  // Through the same road as the stylus: a plain static lets the tap through to its parent.
  display::stylus_event(30, LinePlace.top + TitleHeight + 5, display::StylusPhase::down);
  display::stylus_event(30, LinePlace.top + TitleHeight + 5, display::StylusPhase::up);
  pump();
  // The tap at screen (30, 131) is client (30, 105), inside the control, yet both messages must
  // name the parent.
  expect_sequence({{parent_, WM_LBUTTONDOWN, MK_LBUTTON}, {parent_, WM_LBUTTONUP}});
  DestroyWindow(plain);

  HWND notifying = make_line(u"tap me", SS_LEFT | SS_NOTIFY);
  // The identifier comes back in the low word of WM_COMMAND's wparam, with STN_CLICKED in the high
  // word, so it must be set before the tap.
  SetWindowLongW(notifying, GWL_ID, 77);
  pump();
  seen.clear();
  display::stylus_event(30, LinePlace.top + TitleHeight + 5, display::StylusPhase::down);
  display::stylus_event(30, LinePlace.top + TitleHeight + 5, display::StylusPhase::up);
  pump();
  bool clicked = false;
  for (const SeenMessage& message : seen) {
    clicked |= message.window == parent_ && message.message == WM_COMMAND &&
               message.wparam == MAKEWPARAM(77, STN_CLICKED) &&
               reinterpret_cast<HWND>(message.lparam) == notifying;
  }
  EXPECT_TRUE(clicked);
}

TEST(CommonControlsTest, InitCommonControlsExRegistersWhatExists) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&controls));
  // A size that does not match the structure is refused, as is a null pointer.
  INITCOMMONCONTROLSEX wrong{sizeof controls + 4, ICC_DATE_CLASSES};
  EXPECT_FALSE(InitCommonControlsEx(&wrong));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
  EXPECT_EQ(RegisterClassW([] {
              // The structure is static because its address is used after the lambda has returned.
              static WNDCLASSW again{};
              again.lpszClassName = WC_STATIC;
              return &again;
            }()),
            0)
      << "STATIC is registered";
}

}  // namespace
}  // namespace corv::testing
