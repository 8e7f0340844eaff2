// Where the program's soft-key menus open: every popup between the bars, its last item
// too, and a nested popup beside the item that opened it, never over it; on the 176 x 220
// screen, where the menus are as wide and as tall as the screen allows, and on 240 x 320.
#include <gtest/gtest.h>

#include "display/screen.h"
#include "platform/dialogs/dialogs_fixture.h"
#include "window/menu_system.h"

namespace corv::testing {
namespace {

void press(WPARAM key) {
  display::key_event(key, true, false);
  display::key_event(key, false, false);
}

bool overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

struct Placement {
  RECT outer;      // the first popup
  RECT last_item;  // its last item
  RECT parent;     // the item that opened the nested popup
  RECT nested;     // the nested popup; empty when none was opened
};

class MenuPlacementTest : public DialogTest {
 protected:
  void use_screen(int width, int height) {
    device_.set_property("screen_width", std::to_string(width));
    device_.set_property("screen_height", std::to_string(height));
    display::resize_screen(width, height);
    main_ = make_window(u"Corvane", WS_VISIBLE);
    SHMENUBARINFO info{};
    info.cbSize = 36;
    info.hwndParent = main_;
    info.nToolBarId = 232;
    ASSERT_TRUE(SHCreateMenuBar(&info));
  }
  // Opens a soft key's popup, then (moves >= 0) the item that many Down presses below its
  // first, and notes where everything lies before closing it all.
  Placement open(WPARAM soft_key, int moves) {
    Placement seen{};
    bool finished = false;
    std::vector<std::function<void()>> steps = {[soft_key] { press(soft_key); }};
    if (moves >= 0) {
      steps.push_back([moves] {
        for (int step = 0; step < moves; ++step) press(VK_DOWN);
        press(VK_RETURN);
      });
    }
    steps.push_back([&seen, moves] {
      HWND outer = menus::popup_window_at(0);
      GetWindowRect(outer, &seen.outer);
      for (int item = 0;; ++item) {
        RECT rect = menus::popup_item_rect(outer, item);
        if (rect.right <= rect.left) break;
        seen.last_item = rect;
      }
      if (moves >= 0) {
        seen.parent = menus::popup_item_rect(outer, menus::popup_selection(outer));
        HWND nested = menus::popup_window_at(1);
        if (nested != nullptr) GetWindowRect(nested, &seen.nested);
      }
      menus::cancel_tracking();
    });
    steps.push_back([&finished] { finished = true; });
    run_steps(std::move(steps));
    EXPECT_TRUE(pump_until([&] { return finished && menus::open_popup_window() == nullptr; }));
    return seen;
  }

  HWND main_ = nullptr;
};

TEST_F(MenuPlacementTest, PopupsFitBetweenTheBarsAndNestedOnesOpenBesideTheirItem) {
  struct Case {
    WPARAM soft_key;
    int moves;  // Down presses to the nested popup's item; -1: none
    const char* what;
  };
  const Case cases[] = {
      {VK_F2, -1, "Меню"},
      {VK_F1, 0, "Послушать и спать"},
      {VK_F1, 1, "Обратный отсчет"},
  };
  for (SIZE screen : {SIZE{176, 220}, SIZE{240, 320}}) {
    use_screen(screen.cx, screen.cy);
    RECT area = display::current_layout().client_area();
    for (const Case& row : cases) {
      SCOPED_TRACE(::testing::Message() << screen.cx << "x" << screen.cy << " " << row.what);
      Placement seen = open(row.soft_key, row.moves);
      EXPECT_TRUE(inside(seen.outer, area)) << describe(seen.outer);
      EXPECT_TRUE(inside(seen.last_item, area)) << describe(seen.last_item);
      if (row.moves < 0) continue;
      ASSERT_GT(seen.nested.right, seen.nested.left) << "the nested popup did not open";
      EXPECT_TRUE(inside(seen.nested, area)) << describe(seen.nested);
      EXPECT_FALSE(overlap(seen.nested, seen.parent))
          << describe(seen.nested) << " covers its item " << describe(seen.parent);
    }
    DestroyWindow(main_);
  }
}

}  // namespace
}  // namespace corv::testing
